#include "hourly_import.h"

#include <climits>
#include <cmath>

#include "hour_key.h"
#include "platform/core/errors.h"
#include "platform/core/numbers.h"

namespace common {

namespace {

// A number written in the locale's form: its decimal separator, no grouping,
// surrounding blanks allowed; infinities and NaN are no numbers.
std::optional<double> LocaleNumber(const QString& text, const QLocale& locale) {
    QLocale strict = locale;
    strict.setNumberOptions(strict.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> FillValue(const QString& text, const QLocale& locale) {
    const std::optional<double> value = LocaleNumber(text, locale);
    if (!value || !platform::IsUsableNumber(*value)) {
        return std::nullopt;
    }
    return value;
}

double RequireFillValue(const QString& text, const QLocale& locale) {
    const std::optional<double> value = FillValue(text, locale);
    if (!value) {
        throw platform::Error(QStringLiteral("«%1» не является числом.").arg(text));
    }
    return *value;
}

std::optional<int> CoordinateValue(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value == -100) {
        return std::nullopt;
    }
    return value;
}

QVariant ImportCellValue(const QVariant& cell, const QLocale& locale) {
    const QVariant null(QMetaType::fromType<double>());
    const platform::CellValue value = platform::CellValue::FromVariant(cell);
    const std::optional<double> number = LocaleNumber(value.ToText(locale), locale);
    if (!number || *number == -100) {
        return null;
    }
    // A number cell keeps every digit it has; its text form has 15.
    return value.kind == platform::CellValue::Kind::Number ? value.number : *number;
}

bool OpenImportWorkbook(TExcelApplication& app, const QString& file, int lcid) {
    app.SetDisplayAlerts(false, lcid);
    if (!ExcelAvailable(app)) {
        return false;
    }
    ExcelBook = app.WorkbooksAdd(file, lcid);
    ExcelSheet = ExcelBook.Sheet(1);
    app.SetVisible(false, lcid);
    return true;
}

void CloseImportWorkbook(TExcelApplication& app, int lcid) {
    app.SetDisplayAlerts(false, lcid);
    app.Quit();
}

HourlyImportResult ImportHourlyBlock(const HourlyImportSteps& steps, int column, int row,
                                     const QLocale& locale) {
    HourlyImportResult result;
    try {
        steps.fillZero();
    } catch (const std::exception& e) {
        result.reason = platform::ErrorText(e);
        return result;
    }
    for (int hour = 1; hour <= 24; ++hour) {
        result.firstMissingHour = hour;
        try {
            // Rows beyond the last one an address can name stay beyond it.
            const int cellRow = int(std::min<qint64>(qint64(row) + hour - 1, INT_MAX));
            steps.writeHour(hour, ImportCellValue(ReadCell(column, cellRow), locale));
            result.firstMissingHour = hour + 1;
            steps.reread();
        } catch (const std::exception& e) {
            result.reason = platform::ErrorText(e);
            return result;
        }
    }
    result.complete = true;
    return result;
}

QString ImportStoppedMessage(const QString& what, const HourlyImportResult& result) {
    if (result.complete) {
        return QString();
    }
    const int k = result.firstMissingHour;
    if (k <= 0) {
        return QStringLiteral("Загрузка %1 из файла прервана при заполнении суток нулями: %2")
            .arg(what, result.reason);
    }
    if (k > 24) {
        return QStringLiteral("Загрузка %1 из файла выполнена, но таблица не перечитана: %2")
            .arg(what, result.reason);
    }
    const QString rest = k == 24
                             ? QStringLiteral("Час 24 остался со значением 0.")
                             : QStringLiteral("Часы с %1 по 24 остались со значением 0.").arg(k);
    return QStringLiteral("Загрузка %1 из файла прервана на часе %2 (%3): %4\n%5")
        .arg(what, QString::number(k), HourLabel(k), result.reason, rest);
}

}  // namespace common
