/*
 * Sends a chart to paper or to a PDF file. PrintChart uses the default printer when one exists and
 * otherwise falls back to WriteChartPdf. Both paths end in PaintPage, which turns the printer into
 * one margin-free landscape page and paints the whole chart into its viewport. Fail is the shared
 * way out, storing a reason only when the caller asked for one.
 */
#include "chart_print.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "chart.h"
#include "platform/core/file_names.h"

namespace platform {

namespace {

// Accepts a null error pointer and always returns false, so each failure path is a single return.
bool Fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// Vector output: the chart is painted straight on the printer at screen
// resolution, so that pixel sizes (line widths, the legend symbol) keep their
// proportions to the text.
bool PaintPage(const Chart& chart, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    // begin fails when the printer or the PDF file cannot be opened, and nothing is painted then.
    if (!painter.begin(&printer)) {
        return false;
    }
    chart.Paint(painter, painter.viewport());
    // end finishes the page, and its result is passed on, so output that fails at the end still
    // counts as a failure.
    return painter.end();
}

bool PrintOnPrinter(const Chart& chart, const QPrinterInfo& info, QString* error) {
    QPrinter printer(info, QPrinter::ScreenResolution);
    if (PaintPage(chart, printer)) {
        return true;
    }
    return Fail(
        error,
        QStringLiteral("Не удалось напечатать график на принтере «%1»").arg(info.printerName()));
}

QString FirstTitleLine(const Chart& chart) {
    const QStringList& title = chart.Model().Title();
    return title.isEmpty() ? QString() : title.first();
}

}  // namespace

QString ChartPdfFolder() {
    return UserFilesFolder();
}

QString ChartPdfFileName(const QString& title, const QDateTime& at) {
    // The time uses hyphens instead of colons, and FileNamePart supplies a fallback word for an
    // empty title.
    return QStringLiteral("%1 %2.pdf")
        .arg(FileNamePart(title, QStringLiteral("График")),
             at.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

bool WriteChartPdf(const Chart& chart, const QString& folder, QString* pdfPath, QString* error) {
    if (!QDir().mkpath(folder)) {
        return Fail(error, QStringLiteral("Не удалось создать папку %1").arg(folder));
    }
    const QString path = QDir(folder).filePath(
        ChartPdfFileName(FirstTitleLine(chart), QDateTime::currentDateTime()));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (!PaintPage(chart, printer)) {
        return Fail(error, QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    if (pdfPath) {
        *pdfPath = path;
    }
    return true;
}

bool PrintChart(const Chart& chart, QString* pdfPath, QString* error, const QString& pdfFolder) {
    if (pdfPath) {
        // Cleared first, so that a page sent to a printer leaves *pdfPath empty and the caller can
        // tell the two outcomes apart.
        pdfPath->clear();
    }
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        return PrintOnPrinter(chart, printer, error);
    }
    return WriteChartPdf(chart, pdfFolder.isEmpty() ? ChartPdfFolder() : pdfFolder, pdfPath, error);
}

}  // namespace platform
