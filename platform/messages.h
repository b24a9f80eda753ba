#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "platform/core/errors.h"

class QMessageBox;
class QWidget;

namespace platform {

enum class MessageKind { Information, Question, Error };

// Every message box of the programs goes through here. A hook set by a test
// receives the box instead of the screen: its result answers a question
// (true = Yes) and is ignored for the other kinds; while it runs,
// HookedBoxOwner and HookedBoxWaits tell where the box would stand and
// whether it would wait. Setting a hook (or none) starts the error box
// afresh: closed, nothing counted as seen.
using MessageHook =
    std::function<bool(MessageKind kind, const QString& caption, const QString& text)>;
void SetMessageHook(MessageHook hook);

// The boxes below wait until the user closes them, in front of the window
// the user works in (WindowInUse: the modal dialog in use, else the active
// window), which they keep from input meanwhile; the timers go on firing.
// Inside a timer's handler, where nothing may wait for the user, and while
// a box waits already (what fails then is no action of the user's), an
// information or an error goes to the error box instead, which does not
// wait.

// One-button information box with the application's title as caption.
void ShowMessage(const QString& text);

// Yes/No question with the caption "Внимание!!!"; true for Yes.
bool AskYesNo(const QString& text);

// The application's error box (application title, the errors' own texts).
// It never waits for the user: whoever reports goes on at once, and the
// timers keep firing and refreshing while it is open. It stands in front of
// the window the user works in, also of a modal dialog opened after it,
// without taking the keyboard from it (FrontBox). There is one such box at
// most; what it shows is made of
// - faults: what a round of work (a refresh of all windows) could not do
//   now. Each round reports its own, which replace those of the round
//   before; a round without faults takes them away. Faults the user closed
//   the box on are not shown again while they stay the same, unless the
//   round was asked for by the user (`byUser`). What makes faults the same
//   is `identity` where it is given (the windows and the kinds of their
//   faults, say: the words of a database change from round to round for
//   one and the same fault), else their texts;
// - notices: single events (an error that ended a handler, values left out
//   when they turned up), kept until the user closes the box.
// The box closes by itself when nothing is left to show. Under a message
// hook each new content goes to the hook, as a box that the user closes at
// once.
void ReportErrors(const QStringList& faults, const QStringList& notices, bool byUser = false,
                  const QStringList& identity = {});
// An error that ended a handler (the user's action): a box with the error's
// text that waits in front of the window in use; inside a timer's handler a
// notice in the error box.
void ShowApplicationError(const QString& text);
void ShowApplicationError(const std::exception& e);
// Before the event loop runs (the start of a program that then ends): the
// error in a box that waits until the user closes it.
void ShowApplicationErrorAndWait(const QString& text);
void ShowApplicationErrorAndWait(const std::exception& e);
// The error box while it is open, else null.
QMessageBox* OpenErrorBox();

// While a hook receives a box: the window the box would stand in front of
// (null: none) and whether it would wait for the user.
QWidget* HookedBoxOwner();
bool HookedBoxWaits();

// Runs an event handler so that no exception leaves it: an error ends the
// handler and is shown as ShowApplicationError shows it.
template <class F>
void RunHandler(F&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowApplicationError(e);
    } catch (...) {
        ShowApplicationError(UnknownErrorText());
    }
}

}  // namespace platform
