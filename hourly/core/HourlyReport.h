#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "HourlyRows.h"
#include "common/core/u_excel.h"

// The report of the day: the active indicator window's 24 hours of contract
// volume, plan and consumption in a workbook made from the template
// "Квадрол.xlsx" of the program folder, saved as a new file for the user.
// No widgets: the main window asks and tells the user.
namespace hourly {

extern const QString kReportTemplateName;  // "Квадрол.xlsx"

// The template in the program folder.
QString ReportTemplatePath();
// "Отчеты" in the folder of the files the programs make for the user.
QString ReportFolder();

// The pasted block: one line per hour of the first 24 rows, the contract
// volume, the plan and the consumption separated by tabs, each in the general
// form of a number with all its digits (up to 15) and the locale's decimal
// separator, empty for Null; lines separated by a line feed, none after the
// last. Missing rows give lines of two tabs.
QString ReportText(const std::vector<TVal>& rows);

struct ReportResult {
    enum class Kind {
        NotAvailable,  // ExcelAvailable failed (it has told the user)
        NoStartCell,   // the template has no cell named "start": nothing saved
        Saved,         // the report is in `path`
    };
    Kind kind = Kind::NotAvailable;
    QString path;
};

// Makes the report of the day `day` of the window captioned `caption` with
// hour rows `rows` from the template: the date into the cell named "period"
// (as a date), the caption into "group" (each skipped when the template lacks
// it), the block of ReportText pasted from "start"; then saves the new
// workbook under a name of its own in `folder` (made when missing), never
// over the template or an earlier report. Throws platform::Error when the
// template cannot be read or the report cannot be saved.
ReportResult MakeDayReport(common::TExcelApplication& ea, const QString& templatePath,
                           const QDate& day, const QString& caption, const std::vector<TVal>& rows,
                           const QString& folder, int lcid = common::kExcelLcid);

// What the user is told when the template lacks the cell "start".
QString NoStartCellMessage(const QString& templatePath);
// What the user is told when no application opened the saved report.
QString ReportNotOpenedMessage(const QString& path);

}  // namespace hourly
