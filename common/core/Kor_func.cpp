/*
 * Shared helpers for key numbering, clock-change dates, rounding, number text for tables and
 * charts, and decoding the stored password. FormatValue and FormatMark both round with RoundTo
 * first and then build text through FixedChars. FixedChars writes fixed-point digits into a stack
 * buffer and falls back to a Qt byte array only when to_chars fails. GroupedText adds
 * blank-separated thousands groups and the locale's decimal separator on top. NextId never opens a
 * connection, and every failure, thrown or returned, becomes -1.
 */
#include "Kor_func.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/codepage.h"
#include "platform/core/wall_clock.h"

namespace common {

int NextId(const QString& table, const QString& keyField, const QString& connectionName) {
    try {
        // iif turns the null max of an empty table into 1; the table and field names are spliced
        // in as text.
        const QString sql = QStringLiteral("select iif(max(%1) is null, 1, max(%1) + 1)  from %2")
                                .arg(keyField, table);
        // false: a connection that is not open is left closed and the call returns -1.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.isOpen()) {
            return -1;
        }
        QSqlQuery query(db);
        if (!query.exec(sql) || !query.next()) {
            return -1;
        }
        bool ok = false;
        const int id = query.value(0).toInt(&ok);
        return ok ? id : -1;
    } catch (...) {
        return -1;
    }
}

QDateTime DstSwitchDate(int kind, const QDate& date) {
    const QDate yearStart(date.year(), 1, 1);
    // Starts at the last day of March (Jan 1 plus 3 months minus 1 day) or of October and steps
    // back to a Sunday. For 2024, March 31 is already a Sunday, while October 31 is a Thursday, so
    // the loop lands on October 27.
    QDateTime result = kind == 1
                           ? platform::WallClock(yearStart.addMonths(3).addDays(-1), QTime(2, 0))
                           : platform::WallClock(yearStart.addMonths(10).addDays(-1), QTime(3, 0));
    while (result.date().dayOfWeek() != Qt::Sunday) {
        result = result.addDays(-1);
    }
    return result;
}

namespace {

// Builds 10^|digits| by repeated multiplication in long double and inverts it for negative digits,
// so PowerOfTen(-2) is 1/100.
long double PowerOfTen(int digits) {
    long double factor = 1.0L;
    for (int i = 0; i < std::abs(digits); ++i) {
        factor *= 10.0L;
    }
    return digits < 0 ? 1.0L / factor : factor;
}

// `x` with `decimals` decimals, as QString::number(x, 'f', decimals) gives
// it, only faster: in `buffer`, or in `spare` when it does not fit there.
std::string_view FixedChars(double x, int decimals, std::span<char> buffer, QByteArray& spare) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                      std::chars_format::fixed, decimals);
    // to_chars fails when the 64-character buffer is too small; spare then holds the text and must
    // outlive the returned view.
    if (result.ec != std::errc()) {
        spare = QByteArray::number(x, 'f', decimals);
        return {spare.constData(), static_cast<size_t>(spare.size())};
    }
    return {buffer.data(), static_cast<size_t>(result.ptr - buffer.data())};
}

QString FixedText(double x, int decimals) {
    char buffer[64];
    QByteArray spare;
    const std::string_view text = FixedChars(x, decimals, buffer, spare);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString GroupedText(double x, const QLocale& locale, int maxDecimals = 2) {
    // Built in a buffer of characters: a table holds thousands of these.
    char buffer[64];
    QByteArray spare;
    // Digits of |x|, so the sign is added once by hand; e.g. 1234567.5 gives whole "1234567" and,
    // after trimming zeros, fraction "5".
    const std::string_view digits = FixedChars(std::fabs(x), maxDecimals, buffer, spare);
    const size_t dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    std::string grouped;
    grouped.reserve(whole.size() + whole.size() / 3 + 1);
    if (x < 0) {
        grouped += '-';
    }
    for (size_t i = 0; i < whole.size(); ++i) {
        // A blank goes before each digit whose count of remaining digits is a multiple of three:
        // for 1234567 that is before index 1 and index 4, giving "1 234 567".
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += ' ';
        }
        grouped += whole[i];
    }
    QString text = QString::fromLatin1(grouped.data(), static_cast<qsizetype>(grouped.size()));
    if (!fraction.empty()) {
        text += locale.decimalPoint() +
                QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    }
    return text;
}

}  // namespace

double RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, by default to nearest with halves to even: 2.5
    // gives 2, 3.5 gives 4.
    return std::nearbyint(value);
}

double RoundTo(double value, int digits) {
    const long double factor = PowerOfTen(digits);
    // Dividing by 10^digits scales the rounding position to the units; e.g. 1250 with digits 2
    // gives 12.5, rounded to 12, times 100 is 1200.
    const long double scaled = static_cast<long double>(value) / factor;
    return static_cast<double>(std::nearbyint(scaled) * factor);
}

QString FormatValue(const Variant& value, int digits) {
    if (!value) {
        return QString();
    }
    // Exact zero returns before any rounding.
    if (*value == 0.0) {
        return QStringLiteral("0");
    }
    const double x = RoundTo(*value, digits);
    const double magnitude = std::fabs(x);
    const QLocale locale;
    if (magnitude < 1000.0) {
        // Values that round to zero, such as 0.004 at digits -2, also give "0".
        if (x == 0.0) {
            return QStringLiteral("0");
        }
        QString text;
        // digits of -4 or above means at most four decimals; positive digits give none.
        if (digits >= -4) {
            // Rounded to at most four decimals, the general text of x is its
            // fixed text without the trailing zeros (a table holds thousands
            // of these, and this is the quick way to them).
            text = FixedText(x, std::max(0, -digits));
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0'))) {
                    text.chop(1);
                }
                if (text.endsWith(QLatin1Char('.'))) {
                    text.chop(1);
                }
            }
        } else {
            text = QString::number(x, 'g', 15);
        }
        // The fixed and general texts use '.', swapped here for the locale's separator.
        text.replace(QLatin1Char('.'), locale.decimalPoint());
        return text;
    }
    if (magnitude < 1e9) {
        return GroupedText(x, locale);
    }
    // Reached for 10^9 and above, and also for NaN, where both comparisons are false.
    return QString();
}

QString FormatMark(double value) {
    const double x = RoundTo(value, -3);
    // Infinities and NaN give "0" as well; e.g. 1234.5 becomes "1 234" plus the locale separator
    // and "5".
    if (x == 0.0 || !std::isfinite(x)) {
        return QStringLiteral("0");
    }
    return GroupedText(x, QLocale(), 3);
}

QString HexDecode(const QString& text) {
    auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    QString result;
    // An odd final digit is dropped by the integer division; each pair gives high*16+low, e.g.
    // "4F" is 4*16+15 = 79, mapped through the Windows-1251 table.
    const qsizetype pairs = text.size() / 2;
    result.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        // A bad pair discards everything decoded so far.
        if (high < 0 || low < 0) {
            return QString();
        }
        result += platform::Cp1251ToUnicode(static_cast<unsigned char>(high * 16 + low));
    }
    return result;
}

}  // namespace common
