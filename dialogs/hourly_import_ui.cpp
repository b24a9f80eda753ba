/*
 * Builds the pieces that the plan and temperature inputs share for importing hourly values and for
 * their day grids. The workbook dialog is made once and kept for the next import.
 * ChooseImportWorkbook runs it and opens the chosen file, ImportBlock and ShowImportMessages
 * gather the texts of each block into one message, and ImportWorkbookQuit quits the instance when
 * its scope ends. The grid helpers give the interval column, the grid's size and the move down on
 * Enter.
 */
#include "hourly_import_ui.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include "common/core/hour_key.h"
#include "platform/core/dataset.h"
#include "platform/core/wall_clock.h"
#include "platform/file_edit.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "zvkDBGrid.h"

using namespace common;

namespace dialogs {

QFileDialog* NewWorkbookFileDialog(QWidget* parent) {
    auto* od = new QFileDialog(parent);
    od->setObjectName(QStringLiteral("OD"));
    od->setAcceptMode(QFileDialog::AcceptOpen);
    od->setFileMode(QFileDialog::ExistingFile);
    od->setNameFilter(QStringLiteral("Файлы Excel (*.xlsx *.xls)"));
    od->setDefaultSuffix(QStringLiteral("xls"));
    // The dialog is kept for the next import: what it leaves open stays.
    platform::CloseCompletionListsOnFinish(od);
    return od;
}

bool ChooseImportWorkbook(QFileDialog* od, const QString& folder, TExcelApplication& app,
                          int lcid) {
    od->setDirectory(folder);
    // Cancelling, or accepting with no file selected, returns false before any workbook is opened.
    if (od->exec() != QDialog::Accepted || od->selectedFiles().isEmpty()) {
        return false;
    }
    return OpenImportWorkbook(app, od->selectedFiles().constFirst(), lcid);
}

QString ImportBlock(const QString& what, const HourlyImportSteps& steps, int column, int row) {
    return ImportMessage(what, ImportHourlyBlock(steps, column, row));
}

void ShowImportMessages(const QStringList& texts) {
    QStringList said = texts;
    // Blocks that had nothing to say give empty texts; they are dropped so that no blank
    // paragraphs appear, and the rest are separated by a blank line.
    said.removeAll(QString());
    if (!said.isEmpty()) {
        platform::ShowMessage(said.join(QStringLiteral("\n\n")));
    }
}

void CoordinateFieldChange(QLineEdit* field, int& workingCopy) {
    if (const std::optional<int> value = CoordinateValue(field->text())) {
        workingCopy = *value;
    } else {
        // Fires the change again, which then finds an integer.
        field->setText(QString::number(workingCopy));
    }
}

QLabel* InputLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(platform::RegularFont());
    return label;
}

QLineEdit* NewCoordinateField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(QStringLiteral("1"), parent);
    field->setObjectName(name);
    field->setFont(platform::RegularFont());
    field->setMaximumWidth(50);
    return field;
}

TzvkColumn HourIntervalColumn() {
    TzvkColumn interval(QStringLiteral("interval"), QStringLiteral("Интервал"), 84);
    interval.ReadOnly = true;
    interval.Alignment = Qt::AlignCenter;
    // The label is computed for each row from its iddate value, so the column needs no database
    // field of its own.
    interval.Calculated = [](const platform::DataSet& q, int row) {
        return HourKeyLabel(
            platform::ParseDbDateTime(q.Value(row, q.FieldIndex(QStringLiteral("iddate")))));
    };
    return interval;
}

void FitDayGrid(TzvkDBGrid* grid) {
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->SetRowsInSizeHint(24);  // the hours of a day
    grid->setMinimumWidth(platform::GridSizeFor(grid, 0).width());
}

void EnterMovesDown(TzvkDBGrid* grid, platform::DataSet& q, int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return;
    }
    // RecNo() + 1 is taken as the row's position. Example: at position 23 of 24 rows Enter moves
    // to 24, at position 24 it does nothing, and at position 10 of a 10-row day the row is posted
    // in place.
    if (!q.Active() || q.Eof() || q.RecNo() + 1 >= 24) {
        return;  // the 24th row stays where it is
    }
    if (q.RecNo() + 1 < q.RecordCount()) {
        q.Next();  // posts the row just typed
        grid->SyncCurrentRow();
    } else {
        q.CheckBrowseMode();  // the last row of a shorter day: posted, no move
    }
}

ImportWorkbookQuit::~ImportWorkbookQuit() {
    // The quit runs through RunHandler inside the destructor, so it happens alike when the import
    // ends normally and when it ends by an exception.
    platform::RunHandler([this] { CloseImportWorkbook(app_, lcid_); });
}

}  // namespace dialogs
