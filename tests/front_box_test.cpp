// Where the boxes stand: in front of the window the user works in. Offscreen
// there is no window manager, so these check what makes one stack a box
// above that window (its owner, the transient parent of its window), what
// makes it usable there (not blocked by a modal dialog: a click that goes
// through the window system reaches it) and that its window asks not to be
// activated (the offscreen platform activates every window it shows).

#include "platform/front_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QShowEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "platform/core/errors.h"
#include "platform/core/timer.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const QString kFault = QStringLiteral("База данных занята или не отвечает");

// The program's main window with a dialog the user types in.
class BoxPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetMessageHook(nullptr);  // the real boxes
        main.resize(800, 600);
        main.setCentralWidget(new QLineEdit(&main));
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        dialog = new QDialog(&main);
        edit = new QLineEdit(dialog);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(edit);
    }
    void TearDown() override { platform::SetMessageHook(nullptr); }

    // Runs `check` while the dialog is open modally and the user types in
    // it; the dialog is closed afterwards in any case.
    void WhileTheDialogIsOpen(const std::function<void()>& check) {
        bool ran = false;
        WhenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, dialog);
            edit->setFocus();
            if (QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; })) {
                check();
            } else {
                ADD_FAILURE() << "the dialog's edit never got the keyboard";
            }
            ran = true;
            dialog->reject();
        });
        dialog->exec();
        EXPECT_TRUE(ran);
    }

    QMainWindow main;
    QDialog* dialog = nullptr;  // owned by main
    QLineEdit* edit = nullptr;
};

// What a timer finds while a dialog is open: the box stands in front of the
// dialog, takes no keyboard from it and can be closed while it is open.
TEST_F(BoxPlacement, TheErrorBoxStandsInFrontOfTheOpenDialogWithoutTakingItsKeyboard) {
    WhileTheDialogIsOpen([&] {
        platform::ReportErrors({kFault}, {});
        ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() != nullptr; }));
        QMessageBox* box = platform::OpenErrorBox();
        ExpectInFrontOf(box, dialog);
        EXPECT_EQ(box->text(), kFault);
        ExpectShownWithoutActivating(box);
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);

        ClickOkThroughTheWindowSystem(box);
        EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
        EXPECT_TRUE(dialog->isVisible());
    });
}

// A box that was open before the dialog goes in front of it when it opens,
// and back in front of the main window when the dialog closes, where it can
// still be closed.
TEST_F(BoxPlacement, TheErrorBoxFollowsTheDialogThatOpensAndClosesOverIt) {
    platform::ReportErrors({kFault}, {});
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() != nullptr; }));
    ExpectInFrontOf(platform::OpenErrorBox(), &main);

    WhileTheDialogIsOpen([&] {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return platform::OpenErrorBox() != nullptr &&
                   platform::OpenErrorBox()->parentWidget() == dialog;
        }));
        ExpectInFrontOf(platform::OpenErrorBox(), dialog);
        ExpectShownWithoutActivating(platform::OpenErrorBox());
    });
    EXPECT_FALSE(dialog->isVisible());
    QMessageBox* box = platform::OpenErrorBox();
    ASSERT_NE(box, nullptr) << "the box went with the dialog";
    ExpectInFrontOf(box, &main);
    EXPECT_EQ(box->text(), kFault);
    ClickOkThroughTheWindowSystem(box);
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
}

// While a box waits (the user's refused input) the user cannot act: an
// error raised meanwhile goes to the error box, which stands in front of the
// waiting box. The waiting box closes: the error box stays, in front of the
// dialog.
TEST_F(BoxPlacement, TheErrorBoxOutlivesAWaitingBoxItStoodInFrontOf) {
    WhileTheDialogIsOpen([&] {
        WhenModal([&](QWidget* waiting) {
            EXPECT_NE(waiting, dialog);
            EXPECT_EQ(waiting->parentWidget(), dialog);
            platform::ReportErrors({kFault}, {});
            platform::ShowApplicationError(QStringLiteral("ошибка при отрисовке"));
            EXPECT_EQ(QApplication::activeModalWidget(), waiting);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return platform::OpenErrorBox() != nullptr &&
                       platform::OpenErrorBox()->parentWidget() == waiting;
            }));
            if (QMessageBox* box = platform::OpenErrorBox()) {
                EXPECT_EQ(box->text(), kFault + QStringLiteral("\nошибка при отрисовке"));
            }
            static_cast<QMessageBox*>(waiting)->button(QMessageBox::Ok)->click();
        });
        platform::ShowApplicationError(QStringLiteral("«abc» не является числом."));
        QMessageBox* box = platform::OpenErrorBox();
        ASSERT_NE(box, nullptr);
        ExpectInFrontOf(box, dialog);
        ClickOkThroughTheWindowSystem(box);
        EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
    });
}

// An error of the user's own action waits in front of the dialog in use;
// what a timer's handler finds goes to the error box, in front of it too.
TEST_F(BoxPlacement, AHandlersErrorWaitsInFrontOfTheDialogUnlessATimersHandlerFindsIt) {
    WhileTheDialogIsOpen([&] {
        MessageCapture messages;
        platform::RunHandler([] { throw platform::Error(QStringLiteral("user")); });
        {
            const platform::TimerHandlerScope inTimersHandler;
            platform::RunHandler([] { throw platform::Error(QStringLiteral("timer")); });
        }
        ASSERT_EQ(messages.messages().size(), 2u);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("user"));
        EXPECT_TRUE(messages.messages()[0].waits);
        EXPECT_EQ(messages.messages()[0].owner, dialog);
        EXPECT_EQ(messages.messages()[1].text, QStringLiteral("timer"));
        EXPECT_FALSE(messages.messages()[1].waits);
        EXPECT_EQ(messages.messages()[1].owner, dialog);
    });
}

// The real waiting box: modal, owned by the dialog in use.
TEST_F(BoxPlacement, AWaitingBoxIsOwnedByTheDialogInUse) {
    WhileTheDialogIsOpen([&] {
        QWidget* owner = nullptr;
        bool modal = false;
        WhenModal([&](QWidget* waiting) {
            owner = waiting->parentWidget();
            modal = waiting->isModal();
            static_cast<QMessageBox*>(waiting)->button(QMessageBox::Ok)->click();
        });
        platform::ShowApplicationError(QStringLiteral("«abc» не является числом."));
        EXPECT_EQ(owner, dialog);
        EXPECT_TRUE(modal);
        EXPECT_EQ(platform::OpenErrorBox(), nullptr);
    });
}

// A main window whose first showing reports (as the monitors' start does,
// before the window system has shown it).
class ReportingMainWindow : public QMainWindow {
  protected:
    void showEvent(QShowEvent* event) override {
        QMainWindow::showEvent(event);
        if (!reported_) {
            reported_ = true;
            platform::ReportErrors({}, {QStringLiteral("Показатель 1: значение не учтено")});
        }
    }

  private:
    bool reported_ = false;
};

// At start the box of values left out appears once the main window, shown
// maximised after it was asked for, is on the screen, and in front of it.
TEST(BoxAtStart, TheErrorBoxWaitsForTheMainWindowToBeOnTheScreen) {
    platform::SetMessageHook(nullptr);
    ReportingMainWindow main;
    BoxShowings showings(&main);
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() != nullptr; }));
    EXPECT_EQ(showings.shown, 1);
    EXPECT_TRUE(showings.windowExposed);
    ExpectInFrontOf(platform::OpenErrorBox(), &main);
    ClickOkThroughTheWindowSystem(platform::OpenErrorBox());
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
}

}  // namespace
