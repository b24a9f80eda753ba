#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "common/core/program_state.h"
#include "platform/messages.h"
#include "test_support_core.h"

class QMessageBox;

namespace platform {
class ModalForm;
}

namespace testing_support {

// A message box as a test saw it, with the window it would have stood in
// front of (null: none) and whether it would have waited for the user.
struct Message {
    platform::MessageKind kind;
    QString caption;
    QString text;
    QPointer<QWidget> owner;
    bool waits = false;
};

// Catches every message box while it lives; questions get `answer`.
class MessageCapture {
  public:
    explicit MessageCapture(bool answer = true);
    ~MessageCapture();
    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const;
    int count(const QString& text) const;

  private:
    std::vector<Message> messages_;
};

// What a running program gives the shared dialogs: the day of its calendar
// and the plan input's import settings.
class PlanProgram : public program::ProgramState {
  public:
    QDate SelectedDate() const override { return date; }
    program::PlanInputSettings PlanSettings() override {
        return {&directory, &oneFile, &column, &row, &rdColumn, &rdRow};
    }
    QDate date;
    QString directory;
    bool oneFile = false;
    int column = 2;
    int row = 3;
    int rdColumn = 4;
    int rdRow = 5;
};

// The indicator editor with its feeder picker and sign editor, created as the
// program block creates them and released again.
class EditorDialogs {
  public:
    EditorDialogs();
    ~EditorDialogs();
    EditorDialogs(const EditorDialogs&) = delete;
    EditorDialogs& operator=(const EditorDialogs&) = delete;
};

// In the test process: runs the tests matching `gtestFilter` again in a child
// process with `environment` added, expects them to pass and gives true (the
// test ends there). In that child: gives false, and the test goes on with its
// own checks.
bool RanInChildProcess(const QString& gtestFilter,
                       const std::vector<std::pair<QString, QString>>& environment);

// The credential store is out of reach in a process without a session bus.
// In the test process: runs the tests matching `gtestFilter` again in such a
// child process, expects them to pass and gives true (the test ends there). In
// that child: gives false, and the test goes on with its own checks.
bool RanInChildWithoutCredentialStore(const QString& gtestFilter);

// Connection settings of a monitor that starts on the SQLite files of the
// sandbox: automatic logon, a new metering file, the reference file given.
void WriteTestConnection(const Sandbox& box, const QString& referencePath);

// Logs the data module (which must exist) on to a test's metering database
// (the test server's user for PostgreSQL) and opens its reference file.
void LogOnDataModule(const QString& metering, const QString& referencePath);

// A dialog without a close box that is shown now: its window has no
// minimise or maximise buttons and no window menu, it lies within the
// available area of its screen, and where its body is taller than that it
// scrolls so that `bottomButton` can be reached.
void ExpectNoWindowButtonsAndWithinTheScreen(platform::ModalForm* dialog, QWidget* bottomButton);

// Runs `driver` once the next modal dialog is open (it must close it).
void WhenModal(std::function<void(QWidget*)> driver);

// A box that stands in front of `window` as far as a test without a window
// manager can tell: owned by it, its window transient for that window's,
// and not modal.
void ExpectInFrontOf(QMessageBox* box, QWidget* window);
// The box's window asks the window system to show it without taking the
// keyboard from the window the user types in (which the offscreen platform
// does not heed: it activates every window it shows).
void ExpectShownWithoutActivating(QMessageBox* box);
// A click on the box's OK button as the window system delivers it: a box
// that a modal dialog blocks does not get it.
void ClickOkThroughTheWindowSystem(QMessageBox* box);

// Watches the message boxes show while it is installed on the application:
// how often one was shown, and whether `window` was on the screen (exposed)
// the last time.
class BoxShowings : public QObject {
  public:
    explicit BoxShowings(QWidget* window);
    ~BoxShowings() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int shown = 0;
    bool windowExposed = false;

  private:
    QWidget* window_;
};

// The texts Qt's own dialogs show, as "what: text" lines: the buttons of a
// question, the buttons and labels of the file dialog, the colour dialog's
// title. Compared with StandardDialogTextsInRussian after a program's start.
QStringList StandardDialogTexts();
QStringList StandardDialogTextsInRussian();

}  // namespace testing_support
