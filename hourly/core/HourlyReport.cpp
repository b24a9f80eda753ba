/*
 * Builds the day report workbook. ReportText turns up to 24 hour rows into a tab-separated block.
 * MakeDayReport opens a new book from the template through the shared ExcelBook and ExcelSheet,
 * fills the named cells, pastes the block and saves the book under a new name. The path helpers
 * give the template and the output folder, and the two message functions word the outcomes that
 * the caller shows.
 */
#include "HourlyReport.h"

#include <QDir>
#include <QStringList>

#include "monitor_shared/core/window_logic.h"
#include "platform/core/errors.h"
#include "platform/core/file_names.h"
#include "platform/core/process.h"

using namespace common;

namespace hourly {

const QString kReportTemplateName = QStringLiteral("Квадрол.xlsx");

namespace {

// A Null value becomes an empty cell, so a missing value leaves its column blank instead of
// writing 0.
QString ValueText(const Variant& value) {
    return value ? monitor::FloatText(*value) : QString();
}

}  // namespace

QString ReportTemplatePath() {
    // The folder and the name are joined by plain concatenation; no separator is added between
    // them.
    return platform::ProgramFolder() + kReportTemplateName;
}

QString ReportFolder() {
    return QDir(platform::UserFilesFolder()).filePath(QStringLiteral("Отчеты"));
}

QString ReportText(const std::vector<TVal>& rows) {
    QStringList lines;
    for (size_t i = 0; i < 24; ++i) {
        if (i < rows.size()) {
            const TVal& r = rows[i];
            lines << ValueText(r.rd) + QLatin1Char('\t') + ValueText(r.ppp) + QLatin1Char('\t') +
                         ValueText(r.fact);
        } else {
            lines << QStringLiteral("\t\t");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

ReportResult MakeDayReport(TExcelApplication& ea, const QString& templatePath, const QDate& day,
                           const QString& caption, const std::vector<TVal>& rows,
                           const QString& folder, int lcid) {
    ReportResult result;
    // Alerts are turned off before the availability check. When that check fails, the result keeps
    // its default kind NotAvailable and an empty path.
    ea.SetDisplayAlerts(false, lcid);
    if (!ExcelAvailable(ea)) {
        return result;
    }
    // ExcelBook and ExcelSheet are assigned here because FindNamedCell, WriteCell and PasteText's
    // address lookup take no book argument.
    ExcelBook = ea.WorkbooksAdd(templatePath, lcid);
    ExcelSheet = ExcelBook.Sheet(1);
    ea.SetVisible(false, lcid);
    int column = 0;
    int row = 0;
    // column and row are out-parameters that each lookup reuses. A missing "period" or "group"
    // only skips that write.
    if (FindNamedCell(column, row, QStringLiteral("period"))) {
        WriteCell(column, row, day);
    }
    if (FindNamedCell(column, row, QStringLiteral("group"))) {
        WriteCell(column, row, caption);
    }
    // Sheet 1 is taken again right before the "start" lookup, so the paste goes to the first
    // sheet.
    ExcelSheet = ExcelBook.Sheet(1);
    if (!FindNamedCell(column, row, QStringLiteral("start"))) {
        result.kind = ReportResult::Kind::NoStartCell;
        return result;
    }
    PasteText(ExcelSheet, CellAddress(column, row), ReportText(rows));

    // A new file of its own, never the template or an earlier report.
    if (!QDir().mkpath(folder)) {
        throw platform::Error(
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder)));
    }
    // The name is the caption reduced to a file-name part (or the fallback), then a space and the
    // day as dd.MM.yyyy. UniqueFilePath then chooses a path in folder that is not yet taken.
    const QString base = platform::FileNamePart(caption, QStringLiteral("Отчет")) +
                         QLatin1Char(' ') + day.toString(QStringLiteral("dd.MM.yyyy"));
    result.path = platform::UniqueFilePath(folder, base, QStringLiteral(".xlsx"));
    ExcelBook.SaveAs(result.path);
    // Excel is made visible only after SaveAs, so the book the user sees is already saved.
    ea.SetVisible(true, lcid);
    result.kind = ReportResult::Kind::Saved;
    return result;
}

QString NoStartCellMessage(const QString& templatePath) {
    return QStringLiteral("Отчет не сформирован: в шаблоне %1 нет ячейки с именем start")
        .arg(QDir::toNativeSeparators(templatePath));
}

QString ReportNotOpenedMessage(const QString& path) {
    return QStringLiteral(
               "Отчет сохранен в файл\r%1\rПрограмма для просмотра книг Excel не найдена: "
               "откройте файл вручную.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace hourly
