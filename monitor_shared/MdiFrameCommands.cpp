// The menus, the tool bar and the commands both main windows have alike.

#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "IndicatorWindow.h"
#include "MdiFrame.h"
#include "WindowArrangement.h"
#include "platform/core/desktop.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/date_edit.h"
#include "platform/handlers.h"

namespace monitor {

namespace {

const QString kMachineKey = QStringLiteral("\\Software\\Korvane\\");
const QString kUrlPath = QStringLiteral("url_path");

// The document, program or address of the machine-wide value url_path. A
// key that is missing is made with an empty value; where a user may not make
// it, the value counts as empty.
QString ConfiguredDocument() {
    // The first OpenKey passes false, so an existing key is only opened. Only when that fails is
    // the key created and url_path written empty. A RegistryError from either step, for example
    // from a user without write rights, yields an empty result.
    platform::Registry reg(platform::Registry::Root::LocalMachine);
    if (!reg.OpenKey(kMachineKey, false)) {
        try {
            reg.OpenKey(kMachineKey, true);
            reg.WriteString(kUrlPath, QString());
        } catch (const platform::RegistryError&) {
            return QString();
        }
    }
    // This reads from whichever key is open; right after creation it reads back the empty value
    // just written, so N2Click then opens nothing.
    return reg.ReadString(kUrlPath);
}

// The object name lets the action be found by name; the action is owned by `parent` and starts
// hidden when `visible` is false.
QAction* MenuAction(const QString& name, const QString& text, QObject* parent,
                    bool visible = true) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setVisible(visible);
    return action;
}

// Window actions get no object name, only a status tip shown in the status bar while hovered.
QAction* WindowAction(const QString& text, const QString& statusTip, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setStatusTip(statusTip);
    return action;
}

// The open windows of `area` listed in `menu` after `listStart`, numbered,
// the active one checked; picked from the list a window comes to the front,
// a minimised one back.
void FillWindowList(QMdiArea* area, QMenu* menu, QAction* listStart) {
    // The list is copied before any removal, because removing actions changes menu->actions()
    // while the loop still indexes the copy.
    const QList<QAction*> actions = menu->actions();
    // The loop starts just after listStart, so the five window actions and the separator stay and
    // only the previous window list is dropped.
    for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        // deleteLater defers destruction until control returns to the event loop, so no action is
        // destroyed inside the aboutToShow emission that rebuilds the list.
        actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    // With no windows the separator is hidden, so the menu does not end in a bare separator.
    listStart->setVisible(!windows.isEmpty());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        // Only the first nine windows get an accelerator: i = 0 gives "&1 ", i = 8 gives "&9 ",
        // and from the tenth window on the title stands alone.
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
        QAction* action = menu->addAction(number + sub->windowTitle());
        action->setCheckable(true);
        action->setChecked(sub == area->activeSubWindow());
        // The area is the context object, so the connection ends if the area goes away; the
        // contains check skips a window closed after the list was filled.
        QObject::connect(action, &QAction::triggered, area, [area, sub] {
            if (area->subWindowList().contains(sub)) {
                // A minimised window is restored before activation, so picking it brings it back
                // instead of only focusing its icon.
                if (sub->isMinimized()) {
                    sub->showNormal();
                }
                area->setActiveSubWindow(sub);
            }
        });
    }
}

// Shows the dialog modally (nothing before it is made); true for OK.
bool Accepted(const std::function<QDialog*()>& dialog) {
    // A dialog factory never set through SetCommandDialogs, or one returning null, counts as not
    // accepted, so no refresh follows.
    QDialog* shown = dialog ? dialog() : nullptr;
    return shown != nullptr && shown->exec() == QDialog::Accepted;
}

}  // namespace

// ---- the menus -------------------------------------------------------------

QMenu* MdiFrame::AddFileMenu() {
    // Ctrl+N rebuilds every window. ConnectHandler routes the handlers through the error box, as
    // the header requires of the control handlers.
    FileNew1 = new QAction(QStringLiteral("&Новый"), this);
    FileNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileNew1->setStatusTip(QStringLiteral("Create a new file"));
    platform::ConnectHandler(FileNew1, &QAction::triggered, this, &MdiFrame::FileNew1Execute);
    RefreshItem = new QAction(QStringLiteral("Обновить"), this);
    platform::ConnectHandler(RefreshItem, &QAction::triggered, this, &MdiFrame::RefreshAll);
    // The actions are made first and the menu is returned, so AddFileCommands can append its items
    // below "&Новый" and "Обновить".
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&Файл"));
    fileMenu->addAction(FileNew1);
    fileMenu->addAction(RefreshItem);
    return fileMenu;
}

// This must run after AddFileMenu, because it sets the tool tip on FileNew1, which is null until
// then.
void MdiFrame::AddFileCommands(QMenu* fileMenu) {
    using platform::ConnectHandler;
    fileMenu->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    FileNew1->setToolTip(QStringLiteral("New"));
    N2 = MenuAction(QStringLiteral("N2"), QStringLiteral("Настройки"), this, false);
    ConnectHandler(N2, &QAction::triggered, this, &MdiFrame::N2Click);
    N6 = MenuAction(QStringLiteral("N6"), QStringLiteral("Печать активного окна"), this);
    ConnectHandler(N6, &QAction::triggered, this, &MdiFrame::N6Click);
    // Excel1 is hidden and connected to nothing, so it has no effect even if made visible.
    Excel1 = MenuAction(QStringLiteral("Excel1"),
                        QStringLiteral("Загрузить данные из файла НП АТС (Excel) "), this, false);
    // No handler is connected to FileExit1.
    FileExit1 = MenuAction(QStringLiteral("FileExit1"), QStringLiteral("&Выход"), this);
    FileExit1->setToolTip(QStringLiteral("Exit"));
    FileExit1->setStatusTip(QStringLiteral("Exit application"));
    fileMenu->addAction(N2);
    fileMenu->addAction(N6);
    fileMenu->addAction(Excel1);
    fileMenu->addSeparator();
    fileMenu->addAction(FileExit1);
}

// These actions are connected directly rather than through ConnectHandler. They must exist before
// AddWindowMenu and AddWindowButtons, which add these pointers.
void MdiFrame::MakeWindowActions() {
    WindowCascade1 = WindowAction(QStringLiteral("&Каскадом"), QStringLiteral("Cascade"), this);
    connect(WindowCascade1, &QAction::triggered, this, [this] { Cascade(); });
    WindowTileHorizontal1 = WindowAction(QStringLiteral("Расположить &горизонтально"),
                                         QStringLiteral("Tile Horizontally"), this);
    connect(WindowTileHorizontal1, &QAction::triggered, this, [this] { TileHorizontal(); });
    WindowTileVertical1 = WindowAction(QStringLiteral("Расположить &вертикально"),
                                       QStringLiteral("Tile Vertically"), this);
    connect(WindowTileVertical1, &QAction::triggered, this, [this] { TileVertical(); });
    WindowMinimizeAll1 =
        WindowAction(QStringLiteral("&Свернуть все"), QStringLiteral("Minimize All"), this);
    // The lambda reads mdiArea when triggered, so the area must be set by then; every subwindow is
    // minimised, including hidden ones.
    connect(WindowMinimizeAll1, &QAction::triggered, this, [this] { MinimizeWindows(*mdiArea); });
    WindowArrangeAll1 =
        WindowAction(QStringLiteral("В&осстановить все"), QStringLiteral("Arrange All"), this);
    connect(WindowArrangeAll1, &QAction::triggered, this, [this] { ArrangeIcons(); });
}

QMenu* MdiFrame::AddWindowMenu() {
    QMenu* windowMenu = menuBar()->addMenu(QStringLiteral("&Окно"));
    windowMenu->menuAction()->setStatusTip(QStringLiteral("Window related commands"));
    for (QAction* action : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1,
                            WindowMinimizeAll1, WindowArrangeAll1}) {
        windowMenu->addAction(action);
    }
    // Below the actions, the open windows; the active one is checked.
    QAction* listStart = windowMenu->addSeparator();
    // The list is rebuilt on every aboutToShow, so it reflects windows opened, closed, retitled or
    // activated since the menu was last shown.
    connect(windowMenu, &QMenu::aboutToShow, this,
            [this, windowMenu, listStart] { FillWindowList(mdiArea, windowMenu, listStart); });
    return windowMenu;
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
    // The separator is hidden along with N8 below it, so no stray separator shows at the bottom of
    // the menu.
    settingsMenu->addSeparator()->setVisible(false);
    settingsMenu->addAction(N8);
    return settingsMenu;
}

void MdiFrame::AddHelpItem() {
    // The about item sits directly on the menu bar rather than in a menu, so clicking the bar
    // entry runs Help1Click at once.
    Help1 = menuBar()->addAction(QStringLiteral("О &программе..."));
    Help1->setObjectName(QStringLiteral("Help1"));
    platform::ConnectHandler(Help1, &QAction::triggered, this, &MdiFrame::Help1Click);
}

// ---- the tool bar ----------------------------------------------------------

void MdiFrame::AddWindowButtons() {
    // setDefaultAction makes the button trigger the same action as the menu and copies its
    // properties; the hint is set afterwards so it replaces the action's tool tip.
    auto addButton = [this](QAction* action, const QString& hint) {
        auto* button = new QToolButton(ToolBar1);
        button->setDefaultAction(action);
        button->setToolTip(hint);
        ToolBar1->addWidget(button);
    };
    addButton(WindowCascade1, QStringLiteral("Расположить окна каскадом"));
    addButton(WindowTileHorizontal1, QStringLiteral("Расположить окна горизонтально"));
    addButton(WindowTileVertical1, QStringLiteral("Расположить окна вертикально"));
}

void MdiFrame::AddCalendar() {
    DateEdit1 = new platform::DateEdit(ToolBar1);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    ToolBar1->addWidget(DateEdit1);
    // A calendar change recomputes the period and then refreshes every window
    // (DateEdit1CalendarChange).
    platform::ConnectHandler(DateEdit1, &platform::DateEdit::calendarChange, this,
                             &MdiFrame::DateEdit1CalendarChange);
}

void MdiFrame::AddViewButtons(const QString& dayText, const QString& monthText) {
    auto viewButton = [this](const QString& name, const QString& text, const QString& hint) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setAutoRaise(true);
        ToolBar1->addWidget(button);
        return button;
    };
    rbDay =
        viewButton(QStringLiteral("rbDay"), dayText, QStringLiteral("Данные за выбранные сутки"));
    // The day view starts down; setChecked emits no clicked, so rbDayClick does not run here.
    rbDay->setChecked(true);
    rbMonth = viewButton(QStringLiteral("rbMonth"), monthText,
                         QStringLiteral("Данные с начала месяца по выбранные сутки"));
    // The exclusive group makes the two checkable buttons act as radio buttons: checking one
    // releases the other, and clicking the one already down leaves it down.
    auto* viewGroup = new QButtonGroup(this);
    viewGroup->setExclusive(true);
    viewGroup->addButton(rbDay);
    viewGroup->addButton(rbMonth);
    // The handlers are tied to clicked, not toggled, so only user clicks run them, and a click on
    // the button already down runs its handler again.
    platform::ConnectHandler(rbDay, &QToolButton::clicked, this, &MdiFrame::rbDayClick);
    platform::ConnectHandler(rbMonth, &QToolButton::clicked, this, &MdiFrame::rbMonthClick);
}

void MdiFrame::AddRefreshAndSlideShow() {
    btn_refresh = new QToolButton(ToolBar1);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_refresh->setText(QStringLiteral("Обновить"));
    btn_refresh->setToolTip(QStringLiteral("Обновить"));
    ToolBar1->addWidget(btn_refresh);
    platform::ConnectHandler(btn_refresh, &QToolButton::clicked, this, &MdiFrame::btn_refreshClick);

    cbSlideShow = new QToolButton(ToolBar1);
    cbSlideShow->setObjectName(QStringLiteral("cbSlideShow"));
    cbSlideShow->setText(QStringLiteral("Слайд-шоу"));
    cbSlideShow->setToolTip(QStringLiteral("Автоматическая смена активного окна"));
    // The slide-show button is a checkable toggle; cbSlideShowClick runs on every click, whichever
    // state results.
    cbSlideShow->setCheckable(true);
    ToolBar1->addWidget(cbSlideShow);
    platform::ConnectHandler(cbSlideShow, &QToolButton::clicked, this, &MdiFrame::cbSlideShowClick);
}

// ---- the commands ----------------------------------------------------------

void MdiFrame::FileNew1Execute() {
    BuildWindows();
}

void MdiFrame::DateEdit1CalendarChange() {
    // The period must be recomputed before the refresh, so the windows read the data for the newly
    // chosen date.
    ComputePeriod();
    RefreshAll();
}

void MdiFrame::btn_refreshClick() {
    RefreshAll();
}

void MdiFrame::N2Click() {
    const QString document = ConfiguredDocument();
    if (!document.isEmpty()) {
        // Whether anything opened it is not checked.
        platform::OpenWithDesktop(QUrl::fromUserInput(document, QDir::currentPath()));
    }
}

void MdiFrame::N6Click() {
    // Without an active indicator window nothing is printed.
    if (IndicatorWindow* child = ActiveChild()) {
        child->PrintChart();
    }
}

void MdiFrame::N5Click() {
    // The windows are refreshed only when the dialog returns Accepted; cancelling leaves them as
    // they were.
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
    // The result is ignored, because the about box only informs and nothing follows from it.
    Accepted(commandDialogs_.about);
}

}  // namespace monitor
