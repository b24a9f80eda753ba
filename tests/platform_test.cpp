/*
 * Tests of the platform layer under gtest, run inside a Qt application: the NetBIOS form of the
 * computer name, the application error box, message boxes, the date edit and its calendar, the
 * logon dialog's width, starting a program from the program folder, and the DataSet's binding,
 * editing and Null handling. Some tests share process-wide state kept by the platform, such as the
 * message hook, the open error box, the program folder and named connections. MessageCapture
 * collects messages for checking, while SetMessageHook(nullptr) lets the real error box appear.
 * The DataSet tests build a reference file in a Sandbox, open it under their own connection name
 * and drop that connection at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>
#include <QThread>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/core/compname.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/timer.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/logon_dialog.h"
#include "test_support.h"

using namespace testing_support;

namespace {

TEST(ComputerName, NetbiosFormOfTheHostName) {
    // The expected values show the rule: upper case, at most 15 characters (the 16-character name
    // loses its last one), only the part before the first dot, and empty stays empty. The live
    // ComputerName must already be in that form.
    EXPECT_EQ(platform::NetbiosName(QStringLiteral("dispatch-01")), QStringLiteral("DISPATCH-01"));
    EXPECT_EQ(platform::NetbiosName(QStringLiteral("ws15charactersx")),
              QStringLiteral("WS15CHARACTERSX"));
    EXPECT_EQ(platform::NetbiosName(QStringLiteral("ws16charactersxy")),
              QStringLiteral("WS16CHARACTERSX"));
    EXPECT_EQ(platform::NetbiosName(QStringLiteral("host.example.org")), QStringLiteral("HOST"));
    EXPECT_EQ(platform::NetbiosName(QString()), QString());
    EXPECT_EQ(platform::ComputerName(), platform::ComputerName().toUpper());
    EXPECT_LE(platform::ComputerName().size(), 15);
}

// A QObject whose handler throws a DatabaseError on a User event, so a test can see what the
// application does with an exception that leaves an event handler.
class Thrower : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw platform::DatabaseError(
                QStringLiteral("ORA-00942: table or view does not exist"));
        }
        // Every other event goes to the base handler, so the object otherwise behaves as a plain
        // QObject.
        return QObject::event(e);
    }
};

TEST(ApplicationErrorBox, AnErrorEscapingAHandlerIsShownWithItsText) {
    MessageCapture messages;
    Thrower target;
    QEvent event(QEvent::User);
    // sendEvent delivers at once, so the message from the escaped exception is already captured
    // when the next line checks it.
    QCoreApplication::sendEvent(&target, &event);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    // The error's text reaches the box unchanged, with nothing added around it.
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_TRUE(messages.messages()[0].waits);  // no timer's handler
}

// The error box never waits: what it shows follows the reports; a fault the
// user closed the box on is not shown again while it stays (the same by what
// identifies it, where the report says, else by its text), unless the user
// asked for the round that reports it.
TEST(ApplicationErrorBox, FollowsTheReportsWithoutWaiting) {
    // Without a hook the real error box is created, so each step can inspect it through
    // OpenErrorBox.
    platform::SetMessageHook(nullptr);
    const QString busy = QStringLiteral("База данных занята");
    const QString busyLater =
        QStringLiteral("База данных занята: Невозможно подготовить выражение");
    const QString gone = QStringLiteral("Нет подключения к базе данных");
    const QString value = QStringLiteral("Показатель 1: значение не учтено");
    const QString handler = QStringLiteral("ошибка обработчика");
    // Each step runs an action, then states the text the open box must show. The steps build on
    // each other, because the box remembers which faults the user closed.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString shown;  // empty: no box open
    };
    // Clicking OK is what marks the shown fault as seen by the user. With no box open it does
    // nothing.
    auto closeBox = [] {
        if (QMessageBox* box = platform::OpenErrorBox()) {
            box->button(QMessageBox::Ok)->click();
        }
    };
    const std::vector<Step> steps = {
        {"a fault", [&] { platform::ReportErrors({busy}, {}); }, busy},
        {"the same again",
         [&] {
             // The same text twice in one report shows once.
             platform::ReportErrors({busy, busy}, {});
         },
         busy},
        {"another replaces it", [&] { platform::ReportErrors({gone}, {value}); },
         gone + "\n" + value},
        {"a timer's handler's error is added",
         [&] {
             // While this scope lives the code counts as a timer's handler, so the handler's error
             // joins the open box's text.
             const platform::TimerHandlerScope inTimersHandler;
             platform::ShowApplicationError(handler);
         },
         gone + "\n" + value + "\n" + handler},
        {"no fault: the notices stay", [&] { platform::ReportErrors({}, {}); },
         value + "\n" + handler},
        {"closed by the user", closeBox, QString()},
        {"a fault", [&] { platform::ReportErrors({busy}, {}); }, busy},
        {"closed by the user", closeBox, QString()},
        {"the seen fault stays away", [&] { platform::ReportErrors({busy}, {}); }, QString()},
        {"unless the user asked", [&] { platform::ReportErrors({busy}, {}, true); }, busy},
        {"all is well: the box closes", [&] { platform::ReportErrors({}, {}); }, QString()},
        {"the fault comes back", [&] { platform::ReportErrors({busy}, {}); }, busy},
        {"all is well", [&] { platform::ReportErrors({}, {}); }, QString()},
        // The same fault is the same by what identifies it, whatever its words.
        {"a fault in some words", [&] { platform::ReportErrors({busy}, {}, false, {"1|A"}); },
         busy},
        {"closed by the user", closeBox, QString()},
        {"in other words: still seen",
         [&] { platform::ReportErrors({busyLater}, {}, false, {"1|A"}); }, QString()},
        {"a value left out is shown alone",
         [&] { platform::ReportErrors({busyLater}, {value}, false, {"1|A"}); }, value},
        {"closed by the user", closeBox, QString()},
        {"the fault is still seen",
         [&] { platform::ReportErrors({busyLater}, {}, false, {"1|A"}); }, QString()},
        {"another kind is new", [&] { platform::ReportErrors({gone}, {}, false, {"2|A"}); }, gone},
        {"closed by the user", closeBox, QString()},
        {"another window is new",
         [&] {
             // "2|B" is an identifier the user has not closed, so the fault shows again although
             // "2|A" was closed.
             platform::ReportErrors({gone}, {}, false, {"2|A", "2|B"});
         },
         gone},
        {"all is well", [&] { platform::ReportErrors({}, {}); }, QString()},
    };
    for (const Step& step : steps) {
        // Names the step in any failure raised during it.
        SCOPED_TRACE(step.what);
        step.act();
        QMessageBox* box = platform::OpenErrorBox();
        if (step.shown.isEmpty()) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), step.shown);
        // Every shown step must give a non-modal box with the Critical icon.
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
    }
    // After all the steps at most one QMessageBox may be a top-level widget.
    int boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        boxes += qobject_cast<QMessageBox*>(widget) != nullptr ? 1 : 0;
    }
    EXPECT_LE(boxes, 1);
}

// Inside a timer's handler no box waits for the user: a message goes to the
// error box, and the handler goes on.
TEST(ApplicationErrorBox, AMessageInATimersHandlerDoesNotWait) {
    platform::SetMessageHook(nullptr);
    // A single-shot platform::Timer that fires once, 1 ms after it is enabled.
    platform::Timer timer;
    timer.setSingleShot(true);
    bool returned = false;
    // The handler only reaches `returned = true` if neither call waits for the user.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        platform::ShowMessage(QStringLiteral("Не выбран тип интервала"));
        platform::ShowApplicationErrorAndWait(QStringLiteral("ошибка"));
        returned = true;
    });
    // Should a box wait after all, it is closed, so that the test ends.
    QTimer rescue;
    // Every 2000 ms this closes any active modal widget, so a box that does wait cannot keep the
    // wait below from ending.
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    rescue.start(2000);
    timer.SetIntervalMs(1);
    timer.SetEnabled(true);
    // Processes events until the handler has returned, for at most 60000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(returned, 60000);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QMessageBox* box = platform::OpenErrorBox();
    ASSERT_NE(box, nullptr);
    // Both texts end up in the one box, joined by a newline in the order they were given.
    EXPECT_EQ(box->text(), QStringLiteral("Не выбран тип интервала\nошибка"));
    box->button(QMessageBox::Ok)->click();
}

TEST(MessageBoxes, QuestionHasItsCaptionAndAnswer) {
    // With true the capture answers yes to a question; with false it answers no.
    MessageCapture yes(true);
    EXPECT_TRUE(platform::AskYesNo(QStringLiteral("Удалить?")));
    EXPECT_EQ(yes.messages()[0].caption, QStringLiteral("Внимание!!!"));
    EXPECT_EQ(yes.messages()[0].kind, platform::MessageKind::Question);
    MessageCapture no(false);
    EXPECT_FALSE(platform::AskYesNo(QStringLiteral("Удалить?")));
}

TEST(DateEdit, ChangeFiresOnEveryAssignment) {
    platform::DateEdit edit;
    int fired = 0;
    QObject::connect(&edit, &platform::DateEdit::calendarChange, [&] { ++fired; });
    // SetDate fires calendarChange even when the date does not change: two calls with the same day
    // give a count of 2.
    edit.SetDate(QDate(2026, 12, 14));
    edit.SetDate(QDate(2026, 12, 14));
    EXPECT_EQ(fired, 2);
    // A change made through QDateEdit's own setDate fires the signal as well.
    edit.setDate(QDate(2026, 12, 15));  // the user picking a day
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(edit.Date(), QDate(2026, 12, 15));
}

TEST(DateEdit, CalendarMarksSundaysOnlyAndShowsToday) {
    platform::DateEdit edit;
    edit.SetDate(QDate(2026, 12, 14));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QCalendarWidget* calendar = edit.calendarWidget();
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    // A weekday counts as marked only when its header format sets a foreground brush and that
    // brush is red. The loop requires this for Sunday alone.
    const auto marked = [&](Qt::DayOfWeek day) {
        const QTextCharFormat format = calendar->weekdayTextFormat(day);
        return format.hasProperty(QTextFormat::ForegroundBrush) &&
               format.foreground().color() == QColor(Qt::red);
    };
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        EXPECT_EQ(marked(Qt::DayOfWeek(day)), day == Qt::Sunday) << day;
    }

    // The date is read before and after the click, so the today line may show either one if the
    // test runs across midnight.
    const QDate before = platform::WallClockNow().date();
    // A click on the arrow drops the calendar down.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 4, edit.height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
    const QDate after = platform::WallClockNow().date();
    auto* line = calendar->findChild<QLabel*>(QStringLiteral("TodayLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    const QString prefix = QStringLiteral("Сегодня: ");
    EXPECT_TRUE(line->text() == prefix + before.toString(QStringLiteral("dd.MM.yyyy")) ||
                line->text() == prefix + after.toString(QStringLiteral("dd.MM.yyyy")))
        << line->text().toStdString();
    // Under the days, inside the calendar.
    EXPECT_TRUE(calendar->rect().contains(line->geometry())) << line->y();
    auto* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    // The today line's top must be below the bottom of the day grid.
    EXPECT_GT(line->y(), days->geometry().bottom());
    // Hides the calendar's popup window so it does not outlive the test.
    calendar->window()->hide();
}

TEST(LogonDialog, IsWideEnoughForItsTitleAndItsTexts) {
    const QString caption = QStringLiteral("Подключение к БД Вемта-Центр");
    const QString path = QStringLiteral("sqlite:/home/dispatcher/Квадрол/вемта-центр-архив.db");
    platform::LogonDialog dialog(caption);
    QString user = QStringLiteral("dispatcher");
    QString password;
    QString database = path;
    int width = 0;
    int databaseWidth = 0;
    // A zero-delay single shot runs once Execute's event loop is running, so the sizes are read
    // from the shown dialog. The reject then makes Execute return false.
    QTimer::singleShot(0, &dialog, [&] {
        width = dialog.width();
        databaseWidth = dialog.databaseEdit()->width();
        dialog.reject();
    });
    EXPECT_FALSE(dialog.Execute(user, password, database));
    // The title beside the window icon and three title-bar buttons, each about
    // one and a half times the title's height wide.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // Room for the bold title plus four elements (the icon and three buttons), each 1.5 title
    // heights wide. For example, a 300 px caption with a 20 px height needs at least 300 +
    // 4*20*3/2 = 420 px.
    EXPECT_GE(width, title.horizontalAdvance(caption) + 4 * title.height() * 3 / 2);
    EXPECT_GT(databaseWidth, dialog.databaseEdit()->fontMetrics().horizontalAdvance(path));
    // Prints the measured sizes to stderr for inspection.
    fprintf(stderr, "w %d db %d title %d h %d\n", width, databaseWidth,
            title.horizontalAdvance(caption), title.height());
}

TEST(ProcessStart, ProgramFromTheOwnFolderWithoutShell) {
    Sandbox box;
    // The sandbox folder is still empty, so starting the program must fail and return false.
    platform::SetProgramFolder(box.path(QString()));
    EXPECT_FALSE(platform::StartProgramFromOwnFolder(QStringLiteral("vemta_logon_acs")));
#ifndef Q_OS_WIN
    const QString marker = box.path(QStringLiteral("started"));
    QFile script(box.path(QStringLiteral("vemta_logon_acs")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    // Owner read, write and execute, so the script can be started directly as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(platform::StartProgramFromOwnFolder(QStringLiteral("vemta_logon_acs")));
    // The program runs on its own, so this polls for the marker for up to 200 × 10 ms, that is 2
    // s.
    for (int i = 0; i < 200 && !QFileInfo::exists(marker); ++i) {
        QThread::msleep(10);
    }
    EXPECT_TRUE(QFileInfo::exists(marker));
#endif
    // Resets the program folder so later tests do not start programs from the sandbox.
    platform::SetProgramFolder(QString());
}

TEST(DataSet, ParametersAreBoundNeverSpliced) {
    Sandbox box;
    const QString c = QStringLiteral("t_ds");
    platform::OpenSqliteFile(c, MakeReferenceFile(box));
    // The value holds a quote and a semicolon. Bound as a parameter, it is stored and matched as
    // plain text, and the one row is found.
    platform::ExecSql(c, QStringLiteral("insert into vemta_sp values (1, 'a', 2, :n, 1)"),
                      {{QStringLiteral("n"), QStringLiteral("O'Hara; drop table vemta_sp")}});
    platform::DataSet q(c, QStringLiteral("select id, IDNAME from vemta_sp where comp_name = :n"));
    q.SetParam(QStringLiteral("n"), QStringLiteral("O'Hara; drop table vemta_sp"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // The field name matches in any case, as the column is IDNAME in the select.
    EXPECT_EQ(q.Field(QStringLiteral("idname")).toString(), QStringLiteral("a"));  // any case
    // An unknown field name throws, and so does reading a field once Next has gone past the last
    // row.
    EXPECT_THROW(q.Field(QStringLiteral("nope")), platform::DatabaseError);
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.Field(QStringLiteral("id")), platform::DatabaseError);
    q.SetSql(QStringLiteral("select * from missing_table"));
    // A failing Open throws and leaves the set inactive.
    EXPECT_THROW(q.Open(), platform::DatabaseError);
    EXPECT_FALSE(q.Active());
    platform::DropConnection(c);
}

TEST(WallClock, DatesSurviveTheClockChangeHours) {
    // 02:30 on the spring clock-change day does not exist in local time.
    const QDateTime spring = platform::WallClock({2026, 3, 29}, {2, 30});
    // The wall time that does not exist locally keeps its text and parses back to the same value.
    EXPECT_EQ(platform::DbDateTimeText(spring), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(platform::ParseDbDateTime(QStringLiteral("2026-03-29 02:30:00")), spring);
    // A bare date parses as WallClock of that date with no time given.
    EXPECT_EQ(platform::ParseDbDateTime(QDate(2026, 10, 25)), platform::WallClock({2026, 10, 25}));
    EXPECT_FALSE(platform::ParseDbDateTime(QVariant()).isValid());
    // One hour after 02:30 reads 03:30.
    EXPECT_EQ(spring.addSecs(3600).time(), QTime(3, 30));
}

}  // namespace

namespace {

TEST(DataSetEditing, PendingEditIsPostedOnMoveAndDiscardedOnClose) {
    Sandbox box;
    const QString c = QStringLiteral("t_edit");
    platform::OpenSqliteFile(c, MakeReferenceFile(box));
    for (int id : {1, 2, 3}) {
        platform::ExecSql(c, QStringLiteral("insert into vemta_sp values (:id, 'n', 2, 'WS', 1)"),
                          {{QStringLiteral("id"), id}});
    }
    platform::DataSet q(c, QStringLiteral("select * from vemta_sp order by id"));
    // Reads the committed value through a separate DataSet, or "<gone>" when the row no longer
    // exists.
    auto stored = [&](int id) {
        platform::DataSet s(c, QStringLiteral("select idname from vemta_sp where id = :id"));
        s.SetParam(QStringLiteral("id"), id);
        s.Open();
        return s.Eof() ? QStringLiteral("<gone>") : s.Field(QStringLiteral("idname")).toString();
    };
    q.Open();
    // Editing is refused until SetUpdateTable names the table and its key columns.
    EXPECT_THROW(q.Edit(), platform::DatabaseError);  // no update table: read-only
    q.SetUpdateTable(QStringLiteral("vemta_sp"), {QStringLiteral("id")});

    // SetField on a browsed row enters Edit by itself. Nothing reaches the database until the row
    // is posted.
    q.SetField(QStringLiteral("idname"), QStringLiteral("первый"));
    EXPECT_EQ(q.CurrentState(), platform::DataSet::State::Edit);
    EXPECT_EQ(stored(1), QStringLiteral("n"));  // pending
    q.Next();                                   // leaving the row posts it
    EXPECT_EQ(stored(1), QStringLiteral("первый"));
    EXPECT_EQ(q.CurrentState(), platform::DataSet::State::Browse);

    q.SetField(QStringLiteral("idname"), QStringLiteral("второй"));
    q.Cancel();
    // Cancel puts back row 2's stored value.
    EXPECT_EQ(q.Field(QStringLiteral("idname")).toString(), QStringLiteral("n"));

    q.SetField(QStringLiteral("idname"), QStringLiteral("lost"));
    q.Close();  // closing discards
    EXPECT_EQ(stored(2), QStringLiteral("n"));

    q.Open();
    // Locate moves to the first row whose column matches. RecNo counts from 0, so id 3 is at 2,
    // and a failed Locate leaves the position where it was.
    ASSERT_TRUE(q.Locate(QStringLiteral("id"), 3));
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.Locate(QStringLiteral("id"), 9));
    EXPECT_EQ(q.RecNo(), 2);
    // Deletes from the database and from the set. Deleting the last row leaves the position on the
    // new last row, 1.
    q.Delete();
    EXPECT_EQ(stored(3), QStringLiteral("<gone>"));
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.RecNo(), 1);

    // A post the database refuses keeps the row in edit.
    platform::ExecSql(c, QStringLiteral("create trigger no_names before update on vemta_sp "
                                        "begin select raise(abort, 'names are frozen'); end"));
    // The trigger aborts every update of vemta_sp, so the post below must fail.
    q.SetField(QStringLiteral("idname"), QStringLiteral("x"));
    try {
        q.Post();
        ADD_FAILURE() << "posted";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("names are frozen")));
    }
    EXPECT_EQ(q.CurrentState(), platform::DataSet::State::Edit);
    // Leaving a row posts it first, so moving while the refused edit is pending throws again.
    EXPECT_THROW(q.First(), platform::DatabaseError);  // moving must post first
    // Cancel drops the refused edit, so Close runs from Browse.
    q.Cancel();
    q.Close();
    platform::DropConnection(c);
}

// A Null read from a row and written back stays Null; an empty text stays
// an empty text.
TEST(DataSetEditing, NullReadBackIsWrittenAsNullAndEmptyTextAsText) {
    Sandbox box;
    const QString c = QStringLiteral("t_null");
    platform::OpenSqliteFile(c, MakeReferenceFile(box));
    platform::ExecSql(c, QStringLiteral("insert into vemta_sp values (1, 'a', 2, 'WS', 1)"));
    platform::ExecSql(c, QStringLiteral("insert into vemta_kvadrol values "
                                        "(1, '2024-03-03 03:00:00', null, 5), "
                                        "(1, '2024-03-10 03:00:00', 7, 5)"));
    platform::DataSet q(c, QStringLiteral("select * from vemta_kvadrol order by iddate"));
    q.SetUpdateTable(QStringLiteral("vemta_kvadrol"),
                     {QStringLiteral("id"), QStringLiteral("iddate")});
    q.Open();
    // Column 2 of select * is "limit", which is Null in the earlier row.
    ASSERT_TRUE(q.Value(0, 2).isNull());
    q.MoveTo(1);
    // Writes the Null just read from row 0 into row 1's limit.
    q.SetField(QStringLiteral("limit"), q.Value(0, 2));
    q.Post();
    platform::DataSet check(c, QStringLiteral("select typeof(\"limit\") from vemta_kvadrol "
                                              "where iddate = '2024-03-10 03:00:00'"));
    check.Open();
    // SQLite's typeof reports how a value is stored: "null" means the write kept it Null rather
    // than 0 or empty text.
    EXPECT_EQ(check.Value(0, 0).toString(), QStringLiteral("null"));

    // An empty QString bound as the value must be stored as text, not as Null.
    platform::ExecSql(c, QStringLiteral("update vemta_sp set idname = :n"),
                      {{QStringLiteral("n"), QVariant(QString())}});
    platform::DataSet name(c, QStringLiteral("select typeof(idname), idname from vemta_sp"));
    name.Open();
    EXPECT_EQ(name.Value(0, 0).toString(), QStringLiteral("text"));
    platform::DropConnection(c);
}

}  // namespace
