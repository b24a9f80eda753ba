#pragma once

#include <QList>
#include <QMainWindow>
#include <functional>

#include "common/core/program_state.h"
#include "monitor_shared/LoadPass.h"
#include "monitor_shared/core/window_logic.h"
#include "platform/core/timer.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class QAction;
class QDialog;

namespace platform {
class DateEdit;
}
namespace monitor {

class IndicatorWindow;

// The MDI frame as both monitors have it: the set of indicator windows, their
// rebuild and refresh (one load pass each, LoadPass.h), their arrangement
// (WindowArrangement.h) and slide show, and the menus, tool bar and commands
// both have (MdiFrameCommands.cpp). It is what the shared dialogs ask of the
// running program: the calendar's date and (per edition) the plan input's
// settings.
class MdiFrame : public QMainWindow, public program::ProgramState {
    Q_OBJECT
  public:
    MdiFrame();
    ~MdiFrame() override;

    // The indicator windows in the order of the child list.
    QList<IndicatorWindow*> Windows() const;
    IndicatorWindow* ActiveChild() const;
    QMdiSubWindow* SubWindowOf(IndicatorWindow* child) const;
    // Destroys every child window, input blocked meanwhile.
    virtual void CloseAllWindows();

    // The refresh of all windows, as both editions have it: one load pass
    // (the data module's refresh round, input kept away, the errors of the
    // pass to the application's error box, which does not wait) over every
    // child window in the order of the child list (RefreshChild), each
    // marked stale when it could not be read and passed to ChildRefreshed
    // otherwise. Exactly three windows are tiled side by side again. An
    // automatic refresh (RunAutomatically) while a database keeps failing
    // waits its turn or runs only when the databases answer a probe
    // (AutomaticRefreshes): otherwise it only marks the windows as not
    // current.
    void RefreshAll();
    // The pace of the automatic refreshes.
    AutomaticRefreshes& Automatic() { return passes_.Automatic(); }
    // Destroys the windows and makes one for each indicator to be shown, as
    // one pass like a refresh: BeforeBuild, CloseAllWindows,
    // RequeryIndicators, MakeIndicatorWindow for each shown indicator,
    // AfterIndicatorWindows, then TileChildren, ApplyTitles, SetStairsAll
    // and SetMarksAll.
    void BuildWindows();
    // Brings the window whose tag follows the active window's to the front,
    // wrapping to tag 0; nothing when `flag` is off.
    void SlideShowStep(bool flag);

    // The calendar's date.
    QDate SelectedDate() const override;
    // Shows the frame maximised over the whole screen, also without a window
    // manager.
    void ShowMaximizedOnScreen();

    // The controls both main windows have. The window area, the tool bar, the
    // refresh timer and the slide-show timer.
    QMdiArea* mdiArea = nullptr;
    QToolBar* ToolBar1 = nullptr;
    platform::Timer* Timer1 = nullptr;
    platform::Timer* Timer2 = nullptr;
    // The menu "&Файл" (AddFileMenu, AddFileCommands).
    QAction* FileNew1 = nullptr;
    QAction* RefreshItem = nullptr;
    QAction* N2 = nullptr;      // "Настройки" (hidden)
    QAction* N6 = nullptr;      // "Печать активного окна"
    QAction* Excel1 = nullptr;  // hidden, no command
    QAction* FileExit1 = nullptr;
    // The menu "&Окно" (AddWindowMenu), the first three also on the tool bar.
    QAction* WindowCascade1 = nullptr;
    QAction* WindowTileHorizontal1 = nullptr;
    QAction* WindowTileVertical1 = nullptr;
    QAction* WindowMinimizeAll1 = nullptr;
    QAction* WindowArrangeAll1 = nullptr;
    // The menu "Настройки" (AddSettingsMenu) and "О &программе..." (AddHelpItem).
    QAction* N4 = nullptr;   // "Общие настройки"
    QAction* N5 = nullptr;   // "Ввод плановых величин"
    QAction* N7 = nullptr;   // "Ввод температуры"
    QAction* N10 = nullptr;  // "Параметры линий"
    QAction* N8 = nullptr;   // "Настройка бегущей строки" (hidden)
    QAction* Help1 = nullptr;
    // The tool bar: the calendar, the two view buttons, refresh and slide show.
    platform::DateEdit* DateEdit1 = nullptr;
    QToolButton* rbDay = nullptr;
    QToolButton* rbMonth = nullptr;
    QToolButton* btn_refresh = nullptr;
    QToolButton* cbSlideShow = nullptr;

    // Handlers of those controls and of the frame's events; each runs through
    // the error box. Those each edition has its own way come first (FormShow
    // runs once, when the frame is first shown), then those both have alike.
    virtual void FormShow() {}
    virtual void FormResize() {}
    virtual void FormClose() {}
    // The period or interval bounds the windows show, from the calendar, the
    // view and (in the interval edition) the hour picker.
    virtual void ComputePeriod() {}
    virtual void rbDayClick() {}
    virtual void rbMonthClick() {}
    virtual void cbSlideShowClick() {}
    virtual void N4Click() {}
    virtual void N7Click() {}
    // "&Новый": BuildWindows.
    void FileNew1Execute();
    // The period of the calendar's date, then a refresh of every window.
    void DateEdit1CalendarChange();
    // RefreshAll.
    void btn_refreshClick();
    // Opens the document, program or address of the machine-wide value
    // url_path of \Software\Korvane\ with the desktop; a missing key is made
    // with an empty value, and where the user may not make it the value counts
    // as empty.
    void N2Click();
    // Prints the active window; nothing without one.
    void N6Click();
    // "Ввод плановых величин" and "Параметры линий": the edition's dialog;
    // OK refreshes every window.
    void N5Click();
    void N10Click();
    // "О &программе...": the about box.
    void Help1Click();
    // "Настройка бегущей строки": nothing.
    void N8Click() {}

    // The chart options of the settings, applied to every window.
    virtual void ApplyTitles() = 0;
    virtual void SetStairsAll() = 0;
    virtual void SetMarksAll() = 0;

  protected:
    // The indicator windows that are of an edition's window class.
    template <class Window>
    QList<Window*> WindowsOf() const {
        QList<Window*> children;
        for (IndicatorWindow* window : Windows()) {
            if (auto* child = qobject_cast<Window*>(window)) {
                children << child;
            }
        }
        return children;
    }
    // Puts a new window into the frame, runs its loading `load` as a
    // refresh of all windows runs a window's refresh (an error is reported
    // and the window stays), then gives it its caption and its tag: its
    // position among the children.
    void AddIndicatorWindow(IndicatorWindow* child, const QString& caption,
                            const std::function<void()>& load);
    // Refreshes one window as RefreshAll does.
    void RefreshOne(IndicatorWindow* child);
    // Runs `work` (a timer's handler) so that the refreshes it starts are
    // automatic ones.
    void RunAutomatically(const std::function<void()>& work);

    // The arrangement of the windows (WindowArrangement.h). Exactly three
    // windows side by side, any other number one above the other.
    void TileChildren();
    // Tiles the windows and scrolls every table to its last data.
    void TileAndScroll();
    void TileVertical();    // side by side
    void TileHorizontal();  // one above the other
    // The windows one behind the other, each most of the area large and one
    // title bar further right and down, the active one in front.
    void Cascade();
    // The minimised windows side by side along the bottom of the area.
    void ArrangeIcons();

    // What an edition adds to the refresh and the rebuild of its windows.
    // The refresh of one child window for the view shown now.
    virtual void RefreshChild(IndicatorWindow* child) = 0;
    // After a child's loading that read the window's data (single values
    // left out included): the edition's reaction to what the window shows.
    virtual void ChildRefreshed(IndicatorWindow* /*child*/) {}
    // Before the old windows of a rebuild are destroyed.
    virtual void BeforeBuild() {}
    // The window of one indicator to be shown (AddIndicatorWindow).
    virtual void MakeIndicatorWindow(const IndicatorInfo& indicator) = 0;
    // The metering table the edition's windows read.
    virtual QString MeteringTable() const = 0;
    // After the indicator windows of a rebuild were made.
    virtual void AfterIndicatorWindows() {}

    // Logs on to both databases from the connection settings. When that
    // fails (the one message shown), starts the connection set-up tool from
    // the program folder ("Ошибка при вызове" when it cannot be started) and
    // gives false.
    static bool ConnectDatabasesOrStartTool(const QString& dbPath);
    // Timer1 every `refreshTime` steps of `refreshUnitMs`, Timer2 every
    // `slideShowTime` seconds, as the settings stand (the settings dialog
    // offers 1 to 60, a value typed beyond is kept); 0 (or less) stops a
    // timer, and a period beyond what a timer can hold is held at its
    // longest.
    void SetTimerIntervalsOf(int refreshTime, qint64 refreshUnitMs, int slideShowTime);

    // The creation of an edition's main window `form`: its global `mainForm`
    // points at it, and its creation handler runs with it as the state the
    // shared dialogs ask of the running program. An error takes both back and
    // passes on.
    template <class Form>
    void RunCreation(Form* form, Form*& mainForm, void (Form::*formCreate)()) {
        mainForm = form;
        SetCurrentProgram(true);
        try {
            (form->*formCreate)();
        } catch (...) {
            mainForm = nullptr;
            SetCurrentProgram(false);
            throw;
        }
    }
    // The end of a main window: every child window is destroyed and
    // `mainForm` no longer points at it.
    template <class Form>
    void Release(Form* form, Form*& mainForm) {
        CloseAllWindows();
        if (mainForm == form) {
            mainForm = nullptr;
        }
    }
    // Whether this frame is what the shared dialogs ask of the running
    // program (until it is destroyed).
    void SetCurrentProgram(bool current);

    // The edition's dialogs of "Ввод плановых величин", "Параметры линий" and
    // "О &программе...", as the program block makes them (none before).
    struct CommandDialogs {
        std::function<QDialog*()> planInput;
        std::function<QDialog*()> lineColours;
        std::function<QDialog*()> about;
    };
    void SetCommandDialogs(CommandDialogs dialogs) { commandDialogs_ = std::move(dialogs); }

    // The menus and tool-bar controls both main windows have; each edition
    // adds them in its order, its own controls between. The menu "&Файл"
    // with "&Новый" (Ctrl+N) and "Обновить".
    QMenu* AddFileMenu();
    // Below them in `fileMenu`: the hidden "Настройки", "Печать активного
    // окна", the hidden workbook item, a separator and "&Выход", which has no
    // command of its own (closing the window ends the program).
    void AddFileCommands(QMenu* fileMenu);
    // The menu "&Окно" with the window actions and, below them, the open
    // windows; the tool bar's buttons of the first three actions.
    QMenu* AddWindowMenu();
    void AddWindowButtons();
    // The menu "Настройки": "Общие настройки", "Ввод плановых величин",
    // "Ввод температуры", "Параметры линий", a hidden separator and the
    // hidden "Настройка бегущей строки".
    QMenu* AddSettingsMenu();
    // "О &программе..." on the menu bar.
    void AddHelpItem();
    // The calendar; the two view buttons of one group, the first one down;
    // the refresh and slide-show buttons. Each on the tool bar.
    void AddCalendar();
    void AddViewButtons(const QString& dayText, const QString& monthText);
    void AddRefreshAndSlideShow();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Whether both databases answer at once and the edition's metering table
    // can be read (the probe before an automatic refresh while the last one
    // failed).
    bool DatabasesAnswer() const;

    // The steps of a rebuild: the workstation's indicators re-read into the
    // data module's list; `make` called for every indicator of the list that
    // is to be shown (show_default 1), in the list's order.
    void RequeryIndicators();
    void ForEachShownIndicator(const std::function<void(const IndicatorInfo&)>& make);
    // The actions of the menu "&Окно", made with the frame.
    void MakeWindowActions();

    CommandDialogs commandDialogs_;
    LoadPasses passes_{this, [this](IndicatorWindow* child) { ChildRefreshed(child); },
                       [this] { return DatabasesAnswer(); }};
    bool shown_ = false;
};

}  // namespace monitor
