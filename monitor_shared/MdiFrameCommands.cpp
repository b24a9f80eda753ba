// The menu commands both main windows have alike.

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include "IndicatorWindow.h"
#include "MdiFrame.h"
#include "platform/core/desktop.h"
#include "platform/core/errors.h"
#include "platform/handlers.h"
#include "platform/core/registry.h"

namespace monitor {

namespace {

const QString kMachineKey = QStringLiteral("\\Software\\Korvane\\");
const QString kUrlPath = QStringLiteral("url_path");

// The document, program or address of the machine-wide value url_path. A
// key that is missing is made with an empty value; where a user may not make
// it, the value counts as empty.
QString ConfiguredDocument() {
    platform::Registry reg(platform::Registry::Root::LocalMachine);
    if (!reg.OpenKey(kMachineKey, false)) {
        try {
            reg.OpenKey(kMachineKey, true);
            reg.WriteString(kUrlPath, QString());
        } catch (const platform::RegistryError&) {
            return QString();
        }
    }
    return reg.ReadString(kUrlPath);
}

QAction* MenuAction(const QString& name, const QString& text, QObject* parent,
                    bool visible = true) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setVisible(visible);
    return action;
}

}  // namespace

void MdiFrame::AddFileCommands(QMenu* fileMenu) {
    using platform::ConnectHandler;
    fileMenu->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    FileNew1->setToolTip(QStringLiteral("New"));
    N2 = MenuAction(QStringLiteral("N2"), QStringLiteral("Настройки"), this, false);
    ConnectHandler(N2, &QAction::triggered, this, &MdiFrame::N2Click);
    N6 = MenuAction(QStringLiteral("N6"), QStringLiteral("Печать активного окна"), this);
    ConnectHandler(N6, &QAction::triggered, this, &MdiFrame::N6Click);
    Excel1 = MenuAction(QStringLiteral("Excel1"),
                        QStringLiteral("Загрузить данные из файла НП АТС (Excel) "), this, false);
    FileExit1 = MenuAction(QStringLiteral("FileExit1"), QStringLiteral("&Выход"), this);
    FileExit1->setToolTip(QStringLiteral("Exit"));
    FileExit1->setStatusTip(QStringLiteral("Exit application"));
    fileMenu->addAction(N2);
    fileMenu->addAction(N6);
    fileMenu->addAction(Excel1);
    fileMenu->addSeparator();
    fileMenu->addAction(FileExit1);
}

QMenu* MdiFrame::AddSettingsMenu() {
    using platform::ConnectHandler;
    N4 = MenuAction(QStringLiteral("N4"), QStringLiteral("Общие настройки"), this);
    ConnectHandler(N4, &QAction::triggered, this, &MdiFrame::N4Click);
    N5 = MenuAction(QStringLiteral("N5"), QStringLiteral("Ввод плановых величин"), this);
    ConnectHandler(N5, &QAction::triggered, this, &MdiFrame::N5Click);
    N7 = MenuAction(QStringLiteral("N7"), QStringLiteral("Ввод температуры"), this);
    ConnectHandler(N7, &QAction::triggered, this, &MdiFrame::N7Click);
    N10 = MenuAction(QStringLiteral("N10"), QStringLiteral("Параметры линий"), this);
    ConnectHandler(N10, &QAction::triggered, this, &MdiFrame::N10Click);
    N8 = MenuAction(QStringLiteral("N8"), QStringLiteral("Настройка бегущей строки"), this, false);
    ConnectHandler(N8, &QAction::triggered, this, &MdiFrame::N8Click);
    QMenu* settingsMenu = menuBar()->addMenu(QStringLiteral("Настройки"));
    settingsMenu->addAction(N4);
    settingsMenu->addAction(N5);
    settingsMenu->addAction(N7);
    settingsMenu->addAction(N10);
    settingsMenu->addSeparator()->setVisible(false);
    settingsMenu->addAction(N8);
    return settingsMenu;
}

void MdiFrame::AddHelpItem() {
    Help1 = menuBar()->addAction(QStringLiteral("О &программе..."));
    Help1->setObjectName(QStringLiteral("Help1"));
    platform::ConnectHandler(Help1, &QAction::triggered, this, &MdiFrame::Help1Click);
}

void MdiFrame::N2Click() {
    const QString document = ConfiguredDocument();
    if (!document.isEmpty()) {
        // Whether anything opened it is not checked.
        platform::OpenWithDesktop(QUrl::fromUserInput(document, QDir::currentPath()));
    }
}

namespace {

// Shows the dialog modally (nothing before it is made); true for OK.
bool Accepted(const std::function<QDialog*()>& dialog) {
    QDialog* shown = dialog ? dialog() : nullptr;
    return shown != nullptr && shown->exec() == QDialog::Accepted;
}

}  // namespace

void MdiFrame::N5Click() {
    if (Accepted(commandDialogs_.planInput)) {
        RefreshAll();
    }
}

void MdiFrame::N10Click() {
    if (Accepted(commandDialogs_.lineColours)) {
        RefreshAll();
    }
}

void MdiFrame::Help1Click() {
    Accepted(commandDialogs_.about);
}

void MdiFrame::N6Click() {
    if (IndicatorWindow* child = ActiveChild()) {
        child->PrintChart();
    }
}

}  // namespace monitor
