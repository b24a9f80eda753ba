#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/compname.h"
#include "platform/database.h"
#include "platform/date_edit.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "test_support.h"

using namespace testing_support;

namespace {

TEST(ComputerName, NetbiosFormOfTheHostName) {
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

class Thrower : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw platform::DatabaseError(
                QStringLiteral("ORA-00942: table or view does not exist"));
        }
        return QObject::event(e);
    }
};

TEST(ApplicationErrorBox, AnErrorEscapingAHandlerIsShownWithItsText) {
    MessageCapture messages;
    Thrower target;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("ORA-00942: table or view does not exist"));
}

TEST(MessageBoxes, QuestionHasItsCaptionAndAnswer) {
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
    edit.SetDate(QDate(2026, 12, 14));
    edit.SetDate(QDate(2026, 12, 14));
    EXPECT_EQ(fired, 2);
    edit.setDate(QDate(2026, 12, 15));  // the user picking a day
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(edit.Date(), QDate(2026, 12, 15));
}

TEST(ProcessStart, ProgramFromTheOwnFolderWithoutShell) {
    Sandbox box;
    platform::SetProgramFolder(box.path(QString()));
    EXPECT_FALSE(platform::StartProgramFromOwnFolder(QStringLiteral("vemta_logon_acs")));
#ifndef Q_OS_WIN
    const QString marker = box.path(QStringLiteral("started"));
    QFile script(box.path(QStringLiteral("vemta_logon_acs")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(platform::StartProgramFromOwnFolder(QStringLiteral("vemta_logon_acs")));
    for (int i = 0; i < 200 && !QFileInfo::exists(marker); ++i) {
        QThread::msleep(10);
    }
    EXPECT_TRUE(QFileInfo::exists(marker));
#endif
    platform::SetProgramFolder(QString());
}

TEST(DataSet, ParametersAreBoundNeverSpliced) {
    Sandbox box;
    const QString c = QStringLiteral("t_ds");
    platform::OpenSqliteFile(c, MakeReferenceFile(box));
    platform::ExecSql(c, QStringLiteral("insert into vemta_sp values (1, 'a', 2, :n, 1)"),
                      {{QStringLiteral("n"), QStringLiteral("O'Hara; drop table vemta_sp")}});
    platform::DataSet q(c, QStringLiteral("select id, IDNAME from vemta_sp where comp_name = :n"));
    q.SetParam(QStringLiteral("n"), QStringLiteral("O'Hara; drop table vemta_sp"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field(QStringLiteral("idname")).toString(), QStringLiteral("a"));  // any case
    EXPECT_THROW(q.Field(QStringLiteral("nope")), platform::DatabaseError);
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.Field(QStringLiteral("id")), platform::DatabaseError);
    q.SetSql(QStringLiteral("select * from missing_table"));
    EXPECT_THROW(q.Open(), platform::DatabaseError);
    EXPECT_FALSE(q.Active());
    platform::DropConnection(c);
}

TEST(WallClock, DatesSurviveTheClockChangeHours) {
    // 02:30 on the spring clock-change day does not exist in local time.
    const QDateTime spring = platform::WallClock({2026, 3, 29}, {2, 30});
    EXPECT_EQ(platform::DbDateTimeText(spring), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(platform::ParseDbDateTime(QStringLiteral("2026-03-29 02:30:00")), spring);
    EXPECT_EQ(platform::ParseDbDateTime(QDate(2026, 10, 25)), platform::WallClock({2026, 10, 25}));
    EXPECT_FALSE(platform::ParseDbDateTime(QVariant()).isValid());
    EXPECT_EQ(spring.addSecs(3600).time(), QTime(3, 30));
}

}  // namespace
