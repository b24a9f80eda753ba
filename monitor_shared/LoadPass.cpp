/*
 * Runs the loading of windows in passes while keeping the user's input away from the main window.
 * InputBlocked is an application-wide event filter: it swallows input events aimed at that window
 * and, when destroyed, gives focus and activation back. LoadPasses holds what consecutive passes
 * share, LoadPass is a scope object. The outermost LoadPass opens the data module's refresh round,
 * blocks input and registers itself as current_. Passes created while it lives add their faults
 * and notices to it. When the outermost pass ends, it reports the collected errors and feeds its
 * duration and outcome to the automatic-refresh pace.
 */
#include "LoadPass.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <exception>

#include "IndicatorWindow.h"
#include "common/u_dm.h"
#include "platform/core/errors.h"
#include "platform/messages.h"

using namespace common;

namespace monitor {

namespace {

// Only these input events are swallowed; paint, resize and timer events still reach the window, so
// it keeps redrawing while it loads.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputBlocked::InputBlocked(QWidget* window)
    : window_(window), focus_(QApplication::focusWidget()), active_(QApplication::activeWindow()) {
    qApp->installEventFilter(this);
}

InputBlocked::~InputBlocked() {
    // The filter is removed first. Activation is given back before focus, and each only when it
    // has moved away and its widget is still visible.
    qApp->removeEventFilter(this);
    if (active_ && active_ != QApplication::activeWindow() && active_->isVisible()) {
        active_->activateWindow();
    }
    if (focus_ && focus_ != QApplication::focusWidget() && focus_->isVisible()) {
        focus_->setFocus(Qt::OtherFocusReason);
    }
}

bool InputBlocked::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the event. Input for another top-level window, such as a dialog,
    // passes through.
    return IsUserInput(event->type()) && BelongsToWindow(watched);
}

bool InputBlocked::BelongsToWindow(QObject* object) const {
    if (auto* window = qobject_cast<QWindow*>(object)) {
        // Events sent to a native window are matched by the main window's handle.
        return window == window_->windowHandle();
    }
    // Widgets, and actions whose shortcut fires, by their owner.
    for (QObject* o = object; o != nullptr; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o)) {
            // The walk stops at the first widget in the parent chain, so an action is judged by
            // its owner. A chain with no widget at all is let through.
            return widget->window() == window_;
        }
    }
    return false;
}

LoadPasses::LoadPasses(QWidget* window, std::function<void(IndicatorWindow*)> loaded,
                       std::function<bool()> answering)
    : window_(window), loaded_(std::move(loaded)), answering_(std::move(answering)) {}

void LoadPasses::RunAutomatically(const std::function<void()>& work) {
    // The earlier flag is restored on exit and on an exception, so a nested call leaves an outer
    // automatic run marked as automatic.
    const bool outer = automaticRun_;
    automaticRun_ = true;
    try {
        work();
    } catch (...) {
        automaticRun_ = outer;
        throw;
    }
    automaticRun_ = outer;
}

bool LoadPasses::AutomaticRefreshWaits() {
    // A refresh started by the user, or one that joins a running pass, never waits.
    if (!automaticRun_ || current_ != nullptr) {
        return false;
    }
    switch (automatic_.TurnAt(AutomaticRefreshes::Clock::now())) {
        case AutomaticRefreshes::Turn::Run:
            return false;
        case AutomaticRefreshes::Turn::Wait:
            return true;
        case AutomaticRefreshes::Turn::Probe:
            break;
    }
    // A missing answering function counts as an answer. Only an answered probe is recorded with
    // Answered.
    if (answering_ && !answering_()) {
        return true;
    }
    automatic_.Answered();
    return false;
}

LoadPass::LoadPass(LoadPasses& passes)
    : passes_(passes),
      outer_(passes.current_),
      exceptions_(std::uncaught_exceptions()),
      byUser_(!passes.automaticRun_) {
    // Only the outermost pass starts the clock, opens the round, blocks input and becomes current;
    // a nested pass only points to it.
    if (outer_ == nullptr) {
        started_ = Clock::now();
        round_.emplace(DM->BeginRefresh());
        blocked_.emplace(passes.window_);
        passes_.current_ = this;
    }
}

LoadPass::~LoadPass() {
    if (outer_ != nullptr) {
        return;
    }
    // Input is given back and the round closed before the errors are reported.
    passes_.current_ = nullptr;
    blocked_.reset();
    round_.reset();
    // An error that ends the pass itself (the indicator list cannot be
    // read) goes to the error box on its own way.
    const bool failed = !faults_.empty() || std::uncaught_exceptions() > exceptions_;
    const Clock::time_point ended = Clock::now();
    passes_.automatic_.Ended(failed, ended - started_, ended);
    try {
        platform::ReportErrors(FaultLines(faults_), notices_, byUser_, FaultIdentity(faults_));
    } catch (...) {
        // Nothing leaves a destructor; the windows show what is stale.
    }
}

void LoadPass::Load(IndicatorWindow* child, const std::function<void()>& load) {
    // A nested pass collects into the outermost one, so everything is reported once at its end.
    LoadPass& pass = outer_ != nullptr ? *outer_ : *this;
    try {
        load();
        child->SetStale(false);
        passes_.loaded_(child);
    } catch (const ValueProblems& e) {
        child->SetStale(false);
        passes_.loaded_(child);
        pass.notices_ << platform::ErrorText(e);
    } catch (const std::exception& e) {
        child->SetStale(true);
        const auto* database = dynamic_cast<const platform::DatabaseError*>(&e);
        pass.faults_.push_back({child->ReportName(),
                                database != nullptr ? database->kind() : platform::DbFault::Other,
                                platform::ErrorText(e)});
    }
}

}  // namespace monitor
