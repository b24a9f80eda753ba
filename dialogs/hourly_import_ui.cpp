#include "hourly_import_ui.h"

#include <QFileDialog>
#include <QLineEdit>

#include "platform/messages.h"

QFileDialog* NewWorkbookFileDialog(QWidget* parent) {
    auto* od = new QFileDialog(parent);
    od->setObjectName(QStringLiteral("OD"));
    od->setAcceptMode(QFileDialog::AcceptOpen);
    od->setFileMode(QFileDialog::ExistingFile);
    od->setNameFilter(QStringLiteral("Файлы Excel (*.xlsx *.xls)"));
    od->setDefaultSuffix(QStringLiteral("xls"));
    return od;
}

bool ChooseImportWorkbook(QFileDialog* od, const QString& folder, TExcelApplication& app,
                          int lcid) {
    od->setDirectory(folder);
    if (od->exec() != QDialog::Accepted || od->selectedFiles().isEmpty()) {
        return false;
    }
    return OpenImportWorkbook(app, od->selectedFiles().constFirst(), lcid);
}

void ImportBlock(const QString& what, const HourlyImportSteps& steps, int column, int row) {
    const HourlyImportResult result = ImportHourlyBlock(steps, column, row);
    if (!result.complete) {
        platform::ShowMessage(ImportStoppedMessage(what, result));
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
