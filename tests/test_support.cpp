/*
 * Test helpers for the GUI program: a hook that records message boxes instead of showing them, a
 * rerun of chosen tests in a child process with a changed environment, connection settings and
 * data module logon for the test databases, a timer-driven hook into the next modal dialog, and
 * checks on how message boxes and dialogs stand on screen. MessageCapture and BoxShowings act only
 * while they live, installing themselves when built and removing themselves when destroyed.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "common/core/connection_settings.h"
#include "common/u_dm.h"
#include "dialogs/editor_dialogs.h"
#include "platform/core/registry.h"
#include "platform/modal_form.h"

using namespace dialogs;

using namespace common;

namespace testing_support {

MessageCapture::MessageCapture(bool answer) {
    // The hook captures this, so the capture must outlive every box shown while it is installed;
    // the hook's return value is the answer a question gets.
    platform::SetMessageHook(
        [this, answer](platform::MessageKind kind, const QString& caption, const QString& text) {
            messages_.push_back(
                {kind, caption, text, platform::HookedBoxOwner(), platform::HookedBoxWaits()});
            return answer;
        });
}

MessageCapture::~MessageCapture() {
    // The hook is cleared outright, not restored to an earlier one, so captures do not nest:
    // ending an inner capture leaves no hook at all.
    platform::SetMessageHook(nullptr);
}

QStringList MessageCapture::texts() const {
    QStringList list;
    for (const Message& m : messages_) {
        list << m.text;
    }
    return list;
}

int MessageCapture::count(const QString& text) const {
    int n = 0;
    for (const Message& m : messages_) {
        // Counts exact, whole-text matches only.
        n += m.text == text ? 1 : 0;
    }
    return n;
}

EditorDialogs::EditorDialogs() {
    // Creation and destruction are paired by this object's lifetime, and copying is deleted so the
    // dialogs are destroyed only once.
    CreateEditorDialogs(nullptr);
}

EditorDialogs::~EditorDialogs() {
    DestroyEditorDialogs();
}

bool RanInChildProcess(const QString& gtestFilter,
                       const std::vector<std::pair<QString, QString>>& environment) {
    // The marker set in the child's environment is how the child recognises itself and runs its
    // checks instead of starting yet another process.
    const QString marker = QStringLiteral("KVADROL_TEST_CHILD");
    if (qEnvironmentVariableIsSet(marker.toLatin1().constData())) {
        return false;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(marker, QStringLiteral("1"));
    for (const auto& [name, value] : environment) {
        env.insert(name, value);
    }
    child.setProcessEnvironment(env);
    // The child is this same test executable, narrowed by the gtest filter to the given tests.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + gtestFilter});
    // Waits up to 120 seconds; a hang or a nonzero exit fails the calling test with the child's
    // output, but true is returned either way so the caller stops.
    const bool finished = child.waitForFinished(120000);
    EXPECT_TRUE(finished) << "child test process did not finish";
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
    return true;
}

bool RanInChildWithoutCredentialStore(const QString& gtestFilter) {
    // An unusable session bus address keeps the child from reaching the credential store.
    return RanInChildProcess(
        gtestFilter, {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:")}});
}

void WriteTestConnection(const Sandbox& box, const QString& referencePath) {
    // Writes into whatever registry root the live Sandbox points at, so a Sandbox must exist; each
    // call makes a new SQLite metering file in it.
    platform::Registry reg;
    reg.OpenKey(conn::kKey, true);
    reg.WriteBool(conn::kAutoConnectVemta, true);
    reg.WriteString(conn::kUsernameVemta, QStringLiteral("demo"));
    reg.WriteString(conn::kAliasVemta, MakeSqliteMetering(box));
    reg.WriteString(conn::kDbPathKorvane, referencePath);
    reg.CloseKey();
}

void LogOnDataModule(const QString& metering, const QString& referencePath) {
    DM->OS_vemta.LogonDatabase = metering;
    // Pg() holds a user and password only after PgAvailable has read them; until then they are
    // empty.
    DM->OS_vemta.LogonUsername = Pg().user;
    DM->OS_vemta.LogonPassword = Pg().password;
    DM->OS_vemta.LogOn();
    DM->OS_kor_acs.DatabasePath = referencePath;
    DM->OS_kor_acs.Open();
}

void WhenModal(std::function<void(QWidget*)> driver) {
    // The lambda holds the shared pointer to itself, which keeps the polling function alive while
    // it reschedules itself every 10 ms.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [driver, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            driver(modal);
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    // Fires only once an event loop runs, so call this before the code that opens the dialog;
    // driver runs once, for the first visible modal widget found.
    QTimer::singleShot(0, *poll);
}

void ExpectInFrontOf(QMessageBox* box, QWidget* window) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), window);
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), window->windowHandle());
    EXPECT_FALSE(box->isModal());
}

void ExpectShownWithoutActivating(QMessageBox* box) {
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_TRUE(box->windowHandle()->property("_q_showWithoutActivating").toBool());
}

void ClickOkThroughTheWindowSystem(QMessageBox* box) {
    ASSERT_NE(box, nullptr);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(box->windowHandle(), nullptr);
    // The click goes to the box's QWindow rather than to the button widget, so it takes the window
    // system's path, where a blocking modal dialog intercepts it; the point is mapped into box
    // coordinates because that window is the box's.
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
}

BoxShowings::BoxShowings(QWidget* window) : window_(window) {
    // Installed on the application, the filter sees the events of every object.
    qApp->installEventFilter(this);
}

BoxShowings::~BoxShowings() {
    qApp->removeEventFilter(this);
}

bool BoxShowings::eventFilter(QObject* watched, QEvent* event) {
    // Only the non-spontaneous show event, sent when the box is shown by the program, is counted,
    // so a box the window system maps later is not counted twice.
    if (event->type() == QEvent::Show && !event->spontaneous() &&
        qobject_cast<QMessageBox*>(watched) != nullptr) {
        ++shown;
        windowExposed = window_->windowHandle() != nullptr && window_->windowHandle()->isExposed();
    }
    // Returning false lets every event go on to its receiver.
    return false;
}

QStringList StandardDialogTexts() {
    QStringList texts;
    QDialogButtonBox question(QDialogButtonBox::Yes | QDialogButtonBox::No |
                              QDialogButtonBox::Cancel);
    for (const auto button :
         {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Cancel}) {
        texts.append(QStringLiteral("question: ") + question.button(button)->text());
    }
    QFileDialog files;
    // Non-native dialogs make Qt build its own widgets, whose texts and object names are read
    // below.
    files.setOption(QFileDialog::DontUseNativeDialog);
    texts.append(QStringLiteral("file dialog: ") + files.windowTitle());
    // The label and button box are found by Qt's internal object names; where one is absent its
    // lines are left out and the list no longer matches the Russian one entry by entry.
    if (auto* name = files.findChild<QLabel*>(QStringLiteral("fileNameLabel"))) {
        texts.append(QStringLiteral("file name: ") + name->text());
    }
    if (auto* buttons = files.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        texts.append(QStringLiteral("file dialog open: ") +
                     buttons->button(QDialogButtonBox::Open)->text());
        texts.append(QStringLiteral("file dialog cancel: ") +
                     buttons->button(QDialogButtonBox::Cancel)->text());
    }
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    texts.append(QStringLiteral("colour dialog: ") + colours.windowTitle());
    return texts;
}

QStringList StandardDialogTextsInRussian() {
    // Same order and prefixes as StandardDialogTexts, so the two lists compare directly.
    return {
        QStringLiteral("question: &Да"),
        QStringLiteral("question: &Нет"),
        QStringLiteral("question: Отмена"),
        QStringLiteral("file dialog: Открыть"),
        QStringLiteral("file name: &Имя файла:"),
        QStringLiteral("file dialog open: &Открыть"),
        QStringLiteral("file dialog cancel: Отмена"),
        QStringLiteral("colour dialog: Выбор цвета"),
    };
}

}  // namespace testing_support

namespace testing_support {

void ExpectNoWindowButtonsAndWithinTheScreen(platform::ModalForm* dialog, QWidget* bottomButton) {
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    ASSERT_TRUE(dialog->isVisible());
    const QRect screen = dialog->screen()->availableGeometry();
    // Only sizes are compared with the screen's available area, not the position.
    EXPECT_LE(dialog->frameGeometry().height(), screen.height());
    EXPECT_LE(dialog->frameGeometry().width(), screen.width());
    QScrollArea* area = dialog->BodyScrollArea();
    ASSERT_NE(area, nullptr);
    // A scroll range is required only when the body's minimum height exceeds the viewport.
    if (area->widget()->minimumHeight() > area->viewport()->height()) {
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    }
    area->ensureWidgetVisible(bottomButton);
    // After scrolling, the button's rectangle is mapped into viewport coordinates and must lie
    // wholly inside the viewport.
    const QRect button(bottomButton->mapTo(area->viewport(), QPoint(0, 0)), bottomButton->size());
    EXPECT_TRUE(area->viewport()->rect().contains(button));
}

}  // namespace testing_support
