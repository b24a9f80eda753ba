#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "monitor_shared/core/automatic_refresh.h"
#include "monitor_shared/core/round_faults.h"
#include "platform/core/db_waits.h"

class QWidget;

namespace monitor {

class IndicatorWindow;

// Keeps the user's input away from a main window and its windows while they
// are rebuilt or reloaded, without disabling it: a disabled window loses its
// keyboard focus and its activation and does not get them back, and a dialog
// open over it (a timer refresh may run meanwhile) would be disabled with it.
// Focus and activation are given back where they were.
class InputBlocked : public QObject {
  public:
    explicit InputBlocked(QWidget* window);
    ~InputBlocked() override;
    InputBlocked(const InputBlocked&) = delete;
    InputBlocked& operator=(const InputBlocked&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool BelongsToWindow(QObject* object) const;

    QWidget* window_;
    QPointer<QWidget> focus_;
    QPointer<QWidget> active_;
};

class LoadPass;

// What the passes that load one main window's windows share: the pass
// running now, whether a timer's handler starts them, and the pace of the
// automatic refreshes.
class LoadPasses {
  public:
    // `window`: the main window whose input a pass keeps away; `loaded`: its
    // reaction to what a window shows after a loading that read its data;
    // `answering`: whether the databases answer at once (the probe before an
    // automatic refresh while the last refresh failed; it throws nothing).
    LoadPasses(QWidget* window, std::function<void(IndicatorWindow*)> loaded,
               std::function<bool()> answering);

    // The pace of the automatic refreshes.
    AutomaticRefreshes& Automatic() { return automatic_; }

    // Runs `work` (a timer's handler) so that the refreshes it starts are
    // automatic ones.
    void RunAutomatically(const std::function<void()>& work);

    // An automatic refresh that does not run now, since a database keeps
    // failing: it has to wait for its turn, or the databases do not answer
    // the probe.
    bool AutomaticRefreshWaits();

  private:
    friend class LoadPass;

    QWidget* window_;
    std::function<void(IndicatorWindow*)> loaded_;
    std::function<bool()> answering_;
    LoadPass* current_ = nullptr;  // the pass loading windows now
    AutomaticRefreshes automatic_;
    bool automaticRun_ = false;  // a timer's handler refreshes now
};

// One pass of loading windows: a refresh of all windows, or a rebuild. It
// opens the data module's refresh round (the waits on busy databases bounded
// together, a lost metering session logged on again, a deadline the client
// keeps on the server), keeps the user's input away and collects the
// windows' errors, which go to the error box when it ends (a box that does
// not wait: the pass never holds the screen for the user; what could not be
// read replaces what the pass before could not, values left out are added).
// A pass begun while another runs (a window made during a rebuild) joins it.
// How long the pass held the screen, and whether a window could not be read,
// set the pace of the automatic refreshes.
class LoadPass {
  public:
    explicit LoadPass(LoadPasses& passes);
    ~LoadPass();
    LoadPass(const LoadPass&) = delete;
    LoadPass& operator=(const LoadPass&) = delete;

    // Runs the loading of one window. What could not be read leaves the
    // window stale; single values left out do not.
    void Load(IndicatorWindow* child, const std::function<void()>& load);

  private:
    using Clock = AutomaticRefreshes::Clock;

    LoadPasses& passes_;
    LoadPass* outer_;
    int exceptions_;
    bool byUser_;  // not a timer's refresh
    Clock::time_point started_;
    std::optional<platform::WaitRound> round_;
    std::optional<InputBlocked> blocked_;
    std::vector<WindowFault> faults_;  // what could not be read
    QStringList notices_;              // values left out
};

}  // namespace monitor
