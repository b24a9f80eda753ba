// The commands of the hourly monitor's main window beyond the frame's own:
// the further items of its menus, its report and bypass buttons and what it
// does when a dialog returns.

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <exception>

#include "ChildWin_Temperature.h"
#include "HourlyReport.h"
#include "Main.h"
#include "common/u_config.h"
#include "dialogs/u_lines_param.h"
#include "dialogs/u_temperature.h"
#include "monitor_shared/About.h"
#include "platform/date_edit.h"
#include "platform/desktop.h"
#include "platform/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/registry.h"

namespace hourly {

// Help1Click calls exec on it, so it must be set before the About item is used.
monitor::TAboutBox* AboutBox = nullptr;

namespace {

// The key under the local-machine root that holds url_path.
const QString kMachineKey = QStringLiteral("\\Software\\Korvane\\");
const QString kUrlPath = QStringLiteral("url_path");

// The document, program or address of the machine-wide value url_path. A
// key that is missing is made with an empty value; where a user may not make
// it, the value counts as empty.
QString ConfiguredDocument() {
    // The key is opened without create first; only when that fails is it created with an empty
    // value, so an existing value is never overwritten.
    platform::Registry reg(platform::Registry::Root::LocalMachine);
    if (!reg.OpenKey(kMachineKey, false)) {
        try {
            reg.OpenKey(kMachineKey, true);
            reg.WriteString(kUrlPath, QString());
        } catch (const platform::RegistryError&) {
            // If the key cannot be created or written, the result is empty, which N2Click treats
            // as nothing to open.
            return QString();
        }
    }
    return reg.ReadString(kUrlPath);
}

// Used for N2, Excel1 and N8: the items are added to their menus but are not shown.
QAction* HiddenAction(const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setVisible(false);
    return action;
}

}  // namespace

// Adds items to menus and a toolbar that already exist, so FileNew1, ToolBar1 and both menus must
// be built before this is called.
void TMainForm::CreateCommands(QMenu* fileMenu, QMenu* settingsMenu) {
    using platform::ConnectHandler;
    fileMenu->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    FileNew1->setToolTip(QStringLiteral("New"));

    N2 = HiddenAction(QStringLiteral("Настройки"), this);
    N2->setObjectName(QStringLiteral("N2"));
    ConnectHandler(N2, &QAction::triggered, this, &TMainForm::N2Click);
    N6 = new QAction(QStringLiteral("Печать активного окна"), this);
    N6->setObjectName(QStringLiteral("N6"));
    ConnectHandler(N6, &QAction::triggered, this, &TMainForm::N6Click);
    Excel1 = HiddenAction(QStringLiteral("Загрузить данные из файла НП АТС (Excel) "), this);
    Excel1->setObjectName(QStringLiteral("Excel1"));
    // "&Выход" has no command of its own: closing the window ends the program.
    FileExit1 = new QAction(QStringLiteral("&Выход"), this);
    FileExit1->setObjectName(QStringLiteral("FileExit1"));
    FileExit1->setToolTip(QStringLiteral("Exit"));
    FileExit1->setStatusTip(QStringLiteral("Exit application"));
    fileMenu->addAction(N2);
    fileMenu->addAction(N6);
    fileMenu->addAction(Excel1);
    fileMenu->addSeparator();
    fileMenu->addAction(FileExit1);

    N7 = new QAction(QStringLiteral("Ввод температуры"), this);
    N7->setObjectName(QStringLiteral("N7"));
    ConnectHandler(N7, &QAction::triggered, this, &TMainForm::N7Click);
    N10 = new QAction(QStringLiteral("Параметры линий"), this);
    N10->setObjectName(QStringLiteral("N10"));
    ConnectHandler(N10, &QAction::triggered, this, &TMainForm::N10Click);
    N8 = HiddenAction(QStringLiteral("Настройка бегущей строки"), this);
    N8->setObjectName(QStringLiteral("N8"));
    ConnectHandler(N8, &QAction::triggered, this, &TMainForm::N8Click);
    settingsMenu->addAction(N7);
    settingsMenu->addAction(N10);
    // The separator before the hidden N8 item is hidden as well.
    settingsMenu->addSeparator()->setVisible(false);
    settingsMenu->addAction(N8);

    Help1 = menuBar()->addAction(QStringLiteral("О &программе..."));
    Help1->setObjectName(QStringLiteral("Help1"));
    ConnectHandler(Help1, &QAction::triggered, this, &TMainForm::Help1Click);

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
    // addWidget returns the toolbar's action for the button; hiding that action hides btn_ov while
    // its handler stays connected.
    ToolBar1->addWidget(btn_ov)->setVisible(false);
    ConnectHandler(btn_ov, &QToolButton::clicked, this, &TMainForm::btn_ovClick);
}

// fromUserInput resolves a relative path against the current folder, so the value may be a file
// name, a full path or a web address.
void TMainForm::N2Click() {
    const QString document = ConfiguredDocument();
    if (!document.isEmpty()) {
        // Whether anything opened it is not checked.
        platform::OpenWithDesktop(QUrl::fromUserInput(document, QDir::currentPath()));
    }
}

void TMainForm::N6Click() {
    if (TMDIChild* child = ActiveChild()) {
        child->PrintChart();
    }
}

void TMainForm::N7Click() {
    // Records DrawTemperature before the dialog can change it, so a window is updated only when
    // the flag has just been turned on.
    const bool wasShown = DrawTemperature;
    const int result = f_temperature->exec();
    // Any exception is stored and rethrown only after TileChildren, so the layout is restored
    // before the caller sees the error.
    std::exception_ptr failure;
    if (result == QDialog::Accepted) {
        try {
            if (DrawTemperature) {
                if (!wasShown) {
                    UpdateTemperatureWindow();
                }
                ApplyTitles();
                // A ValueProblems error clears the stale mark and any other exception sets it;
                // either way the exception still propagates.
                if (auto* window = qobject_cast<TMDIChild_Temperature*>(MDIChild_Temperature)) {
                    try {
                        window->RefreshTemperature(CurrentPeriod());
                        window->SetStale(false);
                    } catch (const monitor::ValueProblems&) {
                        window->SetStale(false);
                        throw;
                    } catch (const std::exception&) {
                        window->SetStale(true);
                        throw;
                    }
                }
            } else {
                UpdateTemperatureWindow();
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The windows are tiled again whatever the result.
    TileChildren();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TMainForm::N10Click() {
    if (f_lines_param->exec() == QDialog::Accepted) {
        RefreshAll();
    }
}

void TMainForm::Help1Click() {
    AboutBox->exec();
}

void TMainForm::btn_ovClick() {
    // WithBypass is updated before the refresh so every window reloads according to the new button
    // state.
    WithBypass = btn_ov->isChecked();
    RefreshAll();
}

// A report is made only for a non-temperature active window while rbDay is checked; in every other
// case a message says why there is none.
void TMainForm::ToolButton7Click() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) {
        return;
    }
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
    const ReportResult result = MakeDayReport(EA, templatePath, DateEdit1->Date(),
                                              child->windowTitle(), child->Rows, ReportFolder());
    // NotAvailable shows nothing; NoStartCell names the template; Saved opens the file and shows a
    // message if the desktop could not open it.
    switch (result.kind) {
        case ReportResult::Kind::NotAvailable:
            break;
        case ReportResult::Kind::NoStartCell:
            platform::ShowMessage(NoStartCellMessage(templatePath));
            break;
        case ReportResult::Kind::Saved:
            if (!platform::OpenWithDesktop(QUrl::fromLocalFile(result.path))) {
                platform::ShowMessage(ReportNotOpenedMessage(result.path));
            }
            break;
    }
}

}  // namespace hourly
