#include "hourly_import.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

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

// Row of the cell of hour `hour` (1..24) of a block from `row`; rows beyond
// the last one an address can name stay beyond it.
int HourRow(int row, int hour) {
    return int(std::min<qint64>(qint64(row) + hour - 1, INT_MAX));
}

// "B5" for one row, "B5:B6" for several.
QString CellRange(int column, int firstRow, int lastRow) {
    const QString first = CellAddress(column, firstRow);
    return firstRow == lastRow ? first : first + QLatin1Char(':') + CellAddress(column, lastRow);
}

QString SheetPlace(const QString& sheet) {
    return sheet.isEmpty() ? QStringLiteral(" первого листа")
                           : QStringLiteral(" первого листа («") + sheet + QStringLiteral("»)");
}

// Runs of consecutive hours, each as (first, last).
std::vector<std::pair<int, int>> HourRuns(const QList<int>& hours) {
    std::vector<std::pair<int, int>> runs;
    for (const int hour : hours) {
        if (!runs.empty() && runs.back().second + 1 == hour) {
            runs.back().second = hour;
        } else {
            runs.emplace_back(hour, hour);
        }
    }
    return runs;
}

// "3 (02:00-03:00)" for one hour, "3–4 (02:00-04:00)" for a run.
QString HourRunText(int first, int last) {
    if (first == last) {
        return QStringLiteral("%1 (%2)").arg(QString::number(first), HourLabel(first));
    }
    return QStringLiteral("%1–%2 (%3-%4)")
        .arg(QString::number(first), QString::number(last),
             HourLabel(first).section(QLatin1Char('-'), 0, 0),
             HourLabel(last).section(QLatin1Char('-'), 1, 1));
}

QString StopLine(const QString& what, int hour, const QString& reason) {
    return QStringLiteral("Загрузка %1 из файла прервана на часе %2 (%3): %4")
        .arg(what, QString::number(hour), HourLabel(hour), reason);
}

// The cells a block read, with its sheet: "B3:B26 первого листа («План»)".
QString CellsRead(const HourlyImportResult& result) {
    return CellRange(result.column, result.row, HourRow(result.row, result.cellsRead)) +
           SheetPlace(result.sheet);
}

// The block's formulas without a stored result, in a sentence that starts
// in lower case: their cells (with the sheet when `withSheet`), their hours
// when they were `kept` by a block that wrote the others, and what to do.
QString FormulasSentence(const HourlyImportResult& result, bool withSheet, bool kept) {
    QStringList cells;
    QStringList hours;
    for (const auto& [first, last] : HourRuns(result.uncalculatedHours)) {
        cells << CellRange(result.column, HourRow(result.row, first), HourRow(result.row, last));
        hours << HourRunText(first, last);
    }
    const bool one = result.uncalculatedHours.size() == 1;
    QString text = (one ? QStringLiteral("в ячейке ") : QStringLiteral("в ячейках ")) +
                   cells.join(QStringLiteral(", ")) +
                   (withSheet ? SheetPlace(result.sheet) : QString()) +
                   (one ? QStringLiteral(" формула без сохранённого результата")
                        : QStringLiteral(" формулы без сохранённого результата"));
    if (kept) {
        text += (one ? QStringLiteral(", час ") : QStringLiteral(", часы ")) +
                hours.join(QStringLiteral(", ")) +
                (one ? QStringLiteral(" оставлен без изменений")
                     : QStringLiteral(" оставлены без изменений"));
    }
    return text + QStringLiteral(
                      ". Откройте файл в Excel или другой программе электронных таблиц, "
                      "сохраните его там и загрузите снова.");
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

namespace {

// The cells of a block, read before anything is written.
struct BlockCells {
    std::vector<QVariant> values;  // by hour from 1; Null for no number
    QList<int> uncalculated;
    bool anyNumber = false;
    QString failure;  // why the cell after the last one read could not be read
};

BlockCells ReadBlock(int column, int row, const QLocale& locale) {
    BlockCells cells;
    for (int hour = 1; hour <= 24; ++hour) {
        platform::CellValue cell;
        try {
            cell = ReadCellValue(column, HourRow(row, hour));
        } catch (const std::exception& e) {
            cells.failure = platform::ErrorText(e);
            break;
        }
        QVariant value(QMetaType::fromType<double>());
        if (cell.kind == platform::CellValue::Kind::Uncalculated) {
            cells.uncalculated.append(hour);
        } else {
            value = ImportCellValue(cell.ToVariant(), locale);
            cells.anyNumber = cells.anyNumber || !value.isNull();
        }
        cells.values.push_back(value);
    }
    return cells;
}

QString SheetName() {
    try {
        return ExcelSheet.IsNull() ? QString() : ExcelSheet.Name();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

HourlyImportResult ImportHourlyBlock(const HourlyImportSteps& steps, int column, int row,
                                     const QLocale& locale) {
    HourlyImportResult result;
    result.column = column;
    result.row = row;
    result.sheet = SheetName();
    const BlockCells cells = ReadBlock(column, row, locale);
    const int read = int(cells.values.size());
    result.cellsRead = read;
    result.uncalculatedHours = cells.uncalculated;
    result.reason = cells.failure;
    if (!cells.anyNumber) {
        // A first cell where the file has no numbers: the day is kept.
        result.nothingWritten = true;
        result.firstMissingHour = read + 1;
        return result;
    }
    try {
        steps.fillZero(cells.uncalculated);
    } catch (const std::exception& e) {
        result.reason = platform::ErrorText(e);
        return result;
    }
    for (int hour = 1; hour <= read; ++hour) {
        result.firstMissingHour = hour;
        if (cells.uncalculated.contains(hour)) {
            result.firstMissingHour = hour + 1;
            continue;
        }
        try {
            steps.writeHour(hour, cells.values[size_t(hour - 1)]);
            result.firstMissingHour = hour + 1;
            steps.reread();
        } catch (const std::exception& e) {
            result.reason = platform::ErrorText(e);
            return result;
        }
    }
    result.complete = read == 24;
    return result;
}

QString ImportStoppedMessage(const QString& what, const HourlyImportResult& result) {
    if (result.complete || result.nothingWritten) {
        return QString();  // a block that wrote nothing is told by ImportMessage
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
    return StopLine(what, k, result.reason) + QLatin1Char('\n') + rest;
}

QString ImportMessage(const QString& what, const HourlyImportResult& result) {
    // A sentence that opens the message names the import; one that follows
    // the line of a stop starts on its own.
    const auto opening = [&what](const QString& sentence) {
        return QStringLiteral("Загрузка %1 из файла: %2").arg(what, sentence);
    };
    const auto following = [](const QString& sentence) {
        return sentence.left(1).toUpper() + sentence.mid(1);
    };
    const bool hasFormulas = !result.uncalculatedHours.isEmpty();
    if (result.nothingWritten) {
        QStringList lines;
        if (!result.reason.isEmpty()) {
            lines << StopLine(what, result.firstMissingHour, result.reason);
        }
        QStringList sentences;
        if (result.cellsRead > 0) {
            const QString cells = CellsRead(result);
            const QString none = result.cellsRead == 1
                                     ? QStringLiteral("в ячейке %1 нет числа.")
                                     : QStringLiteral("в ячейках %1 нет ни одного числа.");
            sentences << (lines.isEmpty() ? opening(none.arg(cells)) : following(none.arg(cells)));
        }
        sentences << QStringLiteral("Ничего не записано.");
        if (hasFormulas) {
            sentences << following(FormulasSentence(result, false, false));
        } else {
            sentences << QStringLiteral(
                "Проверьте координаты области загрузки на странице «Настройки».");
        }
        lines << sentences.join(QLatin1Char(' '));
        return lines.join(QLatin1Char('\n'));
    }
    const QString stopped = ImportStoppedMessage(what, result);
    if (!hasFormulas) {
        return stopped;
    }
    const QString formulas = FormulasSentence(result, true, true);
    return stopped.isEmpty() ? opening(formulas)
                             : stopped + QLatin1Char('\n') + following(formulas);
}

}  // namespace common
