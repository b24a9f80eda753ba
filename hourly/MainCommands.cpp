// The commands of the hourly monitor's main window beyond the frame's own:
// its temperature, line-colour and about commands, its report and bypass
// buttons and what it does when a dialog returns.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <exception>

#include "ChildWin_Temperature.h"
#include "Main.h"
#include "hourly/core/HourlyReport.h"
#include "hourly/core/u_config.h"
#include "hourly/u_lines_param.h"
#include "hourly/u_temperature.h"
#include "monitor_shared/About.h"
#include "platform/core/desktop.h"
#include "platform/core/errors.h"
#include "platform/date_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"

namespace hourly {

// Created in CreateHourlyDialogs and deleted in DestroyHourlyDialogs.
monitor::TAboutBox* AboutBox = nullptr;

void TMainForm::CreateCommands() {
    using platform::ConnectHandler;
    ToolButton7 = new QToolButton(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setText(QStringLiteral("Отчет"));
    ToolButton7->setToolTip(QStringLiteral("Формирование отчета для активного окна"));
    ToolBar1->addWidget(ToolButton7);
    ConnectHandler(ToolButton7, &QToolButton::clicked, this, &TMainForm::ToolButton7Click);
    btn_ov = new QToolButton(ToolBar1);
    btn_ov->setObjectName(QStringLiteral("btn_ov"));
    btn_ov->setText(QStringLiteral("ОВ"));
    btn_ov->setToolTip(QStringLiteral("Данные с учетом обходных выключателей"));
    btn_ov->setCheckable(true);
    // Hiding the action returned by addWidget hides the bypass button, while it stays checkable
    // and connected.
    ToolBar1->addWidget(btn_ov)->setVisible(false);
    ConnectHandler(btn_ov, &QToolButton::clicked, this, &TMainForm::btn_ovClick);
}

void TMainForm::N7Click() {
    // Read before exec, because the dialog can change DrawTemperature.
    const bool wasShown = DrawTemperature;
    const int result = f_temperature->exec();
    std::exception_ptr failure;
    if (result == QDialog::Accepted) {
        try {
            if (DrawTemperature) {
                // An existing temperature window is not made again; its titles are applied and it
                // is refreshed.
                if (!wasShown) {
                    UpdateTemperatureWindow();
                }
                ApplyTitles();
                if (MDIChild_Temperature != nullptr) {
                    RefreshOne(MDIChild_Temperature);
                }
            } else {
                UpdateTemperatureWindow();
            }
        } catch (...) {
            // The error is kept so that the windows are still tiled before it is rethrown to the
            // caller.
            failure = std::current_exception();
        }
    }
    // The windows are tiled again whatever the result.
    TileChildren();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TMainForm::btn_ovClick() {
    // The bypass state goes to the setting first, so that every window refresh reads it.
    WithBypass = btn_ov->isChecked();
    RefreshAll();
}

void TMainForm::ToolButton7Click() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) {
        return;
    }
    // The report is built only for an indicator window, and only in the day view.
    if (child->IsTemperatureWindow()) {
        platform::ShowMessage(QStringLiteral("Отчет не доступен для температуры"));
    } else if (rbDay->isChecked()) {
        BuildExcelReport();
    } else {
        platform::ShowMessage(
            QStringLiteral("Отчет доступен только в режиме просмотра суточных данных"));
    }
}

void TMainForm::BuildExcelReport() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) {
        return;
    }
    const QString templatePath = ReportTemplatePath();
    // The report is filled from the active window's hour rows, for the selected day and with the
    // window's title.
    const ReportResult result = MakeDayReport(EA, templatePath, DateEdit1->Date(),
                                              child->windowTitle(), child->Rows, ReportFolder());
    switch (result.kind) {
        // Nothing is shown for this result.
        case ReportResult::Kind::NotAvailable:
            break;
        case ReportResult::Kind::NoStartCell:
            platform::ShowMessage(NoStartCellMessage(templatePath));
            break;
        case ReportResult::Kind::Saved:
            // A saved report is opened with the desktop's handler; if that fails, a message names
            // the file.
            if (!platform::OpenWithDesktop(QUrl::fromLocalFile(result.path))) {
                platform::ShowMessage(ReportNotOpenedMessage(result.path));
            }
            break;
    }
}

}  // namespace hourly
