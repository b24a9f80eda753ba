#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

class Chart;

// Prints the chart on one whole landscape page of the default printer, without
// margins and stretched to the page. Without a default printer the page goes
// to a PDF file in `pdfFolder` (empty: ChartPdfFolder()), and its path is put
// into *pdfPath. On failure returns false with the reason in *error.
bool PrintChart(const Chart& chart, QString* pdfPath, QString* error,
                const QString& pdfFolder = QString());

// The same page always as a PDF file in `folder` (created when missing).
bool WriteChartPdf(const Chart& chart, const QString& folder, QString* pdfPath, QString* error);

// "Квадрол" in the user's documents folder (the home folder when there is none).
QString ChartPdfFolder();

// File name of a printed chart: its title and the time, with every character
// that a file name cannot hold on Linux or Windows replaced.
QString ChartPdfFileName(const QString& title, const QDateTime& at);

}  // namespace platform
