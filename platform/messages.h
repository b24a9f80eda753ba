#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace platform {

enum class MessageKind { Information, Question, Error };

// Every message box of the programs goes through here. A hook set by a test
// receives the box instead of the screen: its result answers a question
// (true = Yes) and is ignored for the other kinds.
using MessageHook =
    std::function<bool(MessageKind kind, const QString& caption, const QString& text)>;
void SetMessageHook(MessageHook hook);

// One-button information box with the application's title as caption.
void ShowMessage(const QString& text);

// Yes/No question with the caption "Внимание!!!"; true for Yes.
bool AskYesNo(const QString& text);

// The application's error box: the error's own text, application title.
void ShowApplicationError(const QString& text);
void ShowApplicationError(const std::exception& e);

// Runs an event handler so that no exception leaves it: an error ends the
// handler and is shown in the application's error box.
template <class F>
void RunHandler(F&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowApplicationError(e);
    } catch (...) {
        ShowApplicationError(QStringLiteral("Unknown error"));
    }
}

}  // namespace platform
