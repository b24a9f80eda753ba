/*
 * Runs the hourly monitor end to end on a metering fixture (SQLite or PostgreSQL, one run per
 * parameter) and a reference SQLite file, then reads back the first child window's rows, grid
 * cells, chart series and left axis. Each test writes indicators, feeders, half-hour values and
 * hourly plans before calling Open, because Open builds TDM and TMainForm, and those read the data
 * while starting. Display settings are globals: a test changes one and calls RefreshAll to have
 * the windows recomputed. SetUp and TearDown reset those globals, the locale and both connections,
 * so tests do not see each other's state.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "common/core/connection_settings.h"
#include "common/core/hour_key.h"
#include "common/u_dm.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using namespace hourly;
using platform::ExecSql;
using platform::WallClock;

namespace {

// Connection names of the metering fixture and the reference file; every helper writes through one
// of them, and TearDown drops both.
const QString kMeter = QStringLiteral("fixture_meter");
const QString kRef = QStringLiteral("fixture_ref");

// One feeder of an indicator. The first three fields key its rows in buf_v_int and
// vemta_sp_sostav; Value maps znakPo 1 to channel 1 and any other value to channel 2.
struct Feeder {
    int sybRnk;
    int nOb;
    int nFid;
    int znakPo;   // 1 receipt, -1 delivery
    int sumZnak;  // sign in the sum
};

// Indicator windows over real metering data, on SQLite and on PostgreSQL.
class IndicatorWindow : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ClearSettings();
        StartupFailed = false;
        Destroying = false;
        ViewMode = 0;
        // The Russian locale gives the grouped "2 000" and the decimal comma in "0,12" that the
        // grid and mark checks expect; TearDown returns to the C locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        // An empty alias means the engine could not be reached; skip is set, and Skipped() turns
        // it into a skip or a failure.
        alias = MakeMeteringOf(GetParam(), box);
        if (alias.isEmpty()) {
            skip = true;
            return;
        }
        OpenFixtureConnection(kMeter, alias);
        referencePath = MakeReferenceFile(box);
        platform::OpenSqliteFile(kRef, referencePath);
        // The monitor reads these at start: no auto-connect, so the logon dialog appears and Open
        // answers it; then the fixture user, the alias and the reference file path.
        platform::Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteBool(conn::kAutoConnectVemta, false);  // the logon dialog, answered below
        reg.WriteString(conn::kUsernameVemta, Pg().user);
        reg.WriteString(conn::kAliasVemta, alias);
        reg.WriteString(conn::kDbPathKorvane, referencePath);
    }

    void TearDown() override {
        // The main form goes before the data module, and both go before their connections are
        // dropped; DM is nulled so the next Open builds a fresh one.
        delete MainForm;
        delete DM;
        DM = nullptr;
        platform::DropConnection(kMeter);
        platform::DropConnection(kRef);
        platform::SetProgramFolder(QString());
        QLocale::setDefault(QLocale::c());
        ClearSettings();
        Destroying = false;
    }

    bool Skipped() {
        // With KVADROL_REQUIRE_PG set, an unreachable engine also fails the test, so a run that
        // expects the server cannot pass by skipping.
        if (skip && qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            ADD_FAILURE() << "PostgreSQL promised but not reachable";
        }
        return skip;
    }

    void Indicator(int id, const QString& name, int percent, const std::vector<Feeder>& feeders) {
        // Writes the indicator under this computer's name with its allowed percent, the corridor
        // width (2 gives ±2%), then one composition row per feeder; an empty list leaves the
        // indicator with no feeders.
        ExecSql(kRef, QStringLiteral("insert into vemta_sp values (:id, :n, :p, :c, 1)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("n"), name},
                 {QStringLiteral("p"), percent},
                 {QStringLiteral("c"), platform::ComputerName()}});
        for (const Feeder& f : feeders) {
            ExecSql(kRef,
                    QStringLiteral("insert into vemta_sp_sostav values (:id, :s, :o, :f, :z, :sz)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("s"), f.sybRnk},
                     {QStringLiteral("o"), f.nOb},
                     {QStringLiteral("f"), f.nFid},
                     {QStringLiteral("z"), f.znakPo},
                     {QStringLiteral("sz"), f.sumZnak}});
        }
    }

    // Half-hour `halfHour` of `day` for a feeder and channel.
    void Value(const Feeder& f, const QDate& day, int halfHour, const QVariant& val) {
        // halfHour goes into n_inter_ras (1..48, up to 50 on the autumn day), and the day goes in
        // as its midnight wall clock; taking a QVariant lets tests store text such as "abc" on
        // SQLite.
        ExecSql(kMeter, QStringLiteral("insert into buf_v_int values (:s, :o, :f, :g, :d, :t, :v)"),
                {{QStringLiteral("s"), f.sybRnk},
                 {QStringLiteral("o"), f.nOb},
                 {QStringLiteral("f"), f.nFid},
                 {QStringLiteral("g"), f.znakPo == 1 ? 1 : 2},
                 {QStringLiteral("d"), platform::DbDateTimeParam(WallClock(day))},
                 {QStringLiteral("t"), halfHour},
                 {QStringLiteral("v"), val}});
    }

    void Values(const Feeder& f, const QDate& day, int from, int to, double val) {
        // Writes half-hours from..to inclusive in one transaction; for example, 1..9 covers hours
        // 1 to 4 and the first half of hour 5.
        QSqlDatabase db = QSqlDatabase::database(kMeter);
        db.transaction();
        for (int t = from; t <= to; ++t) {
            Value(f, day, t, val);
        }
        db.commit();
    }

    // Plan of hour h (1..24) of `day`, keyed by the end of the hour.
    void Plan(int id, const QDate& day, int hour, const QVariant& limit, const QVariant& rd) {
        // HourKey keys a plan by the end of its hour: hour 1 is stored at 01:00, and, as the first
        // test checks, hour 24 at 23:59 of the same day.
        const QDateTime key = HourKey(day, hour);
        ExecSql(kRef, QStringLiteral("insert into vemta_kvadrol values (:id, :d, :l, :r)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("d"), platform::DbDateTimeParam(key)},
                 {QStringLiteral("l"), limit},
                 {QStringLiteral("r"), rd}});
    }

    void PlanDay(int id, const QDate& day, double limit, double rd) {
        // Writes the same limit and contract volume for all 24 hours in one transaction.
        QSqlDatabase db = QSqlDatabase::database(kRef);
        db.transaction();
        for (int h = 1; h <= 24; ++h) {
            Plan(id, day, h, limit, rd);
        }
        db.commit();
    }

    // Starts the monitor and shows `day`; the logon dialog gets the password.
    void Open(const QDate& day, bool month = false) {
        // DM must exist before the main form, and the modal handler must be registered before the
        // form too, because the logon dialog opens while the form is being built; the handler
        // fills the password field when there is one, then accepts.
        DM = new TDM();
        WhenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("password"))) {
                edit->setText(Pg().password);
            }
            dialog->accept();
        });
        // After this, the new form is reached only through the MainForm global, which TearDown
        // deletes.
        new TMainForm();
        ASSERT_FALSE(StartupFailed) << messages.texts().join(" | ").toStdString();
        MainForm->resize(1400, 900);
        MainForm->show();
        // Lets the pending show and layout events run before the view and the date are switched.
        QCoreApplication::processEvents();
        if (month) {
            MainForm->rbMonth->click();
        }
        MainForm->DateEdit1->SetDate(day);
    }

    // value() yields a null pointer when there is no window at index, which the tests check with
    // ASSERT_NE.
    TMDIChild* Window(int index = 0) { return MainForm->Children().value(index); }
    // As the tests read them: series 0 holds the coloured fact bars, 1 the plan, 2 and 3 the lower
    // and upper corridor, 4 the contract volume, and 5 the fact series that carries the hour
    // labels and the legend entry.
    const platform::ChartSeries& Series(int i, int window = 0) {
        return Window(window)->Chart->Model().Series(i);
    }

    bool skip = false;
    Sandbox box;
    MessageCapture messages;
    QString alias;
    QString referencePath;
};

// Feeders 1 and 2 of object 10 are received and added; kOut, feeder 3, is delivered and
// subtracted. kDay has no clock change.
const Feeder kA{1, 10, 1, 1, 1};
const Feeder kB{1, 10, 2, 1, 1};
const Feeder kOut{1, 10, 3, -1, -1};  // delivery, subtracted
const QDate kDay(2026, 12, 10);

TEST_P(IndicatorWindow, HoursFromFeedersPlanAndProjection) {
    if (Skipped())
        GTEST_SKIP();
    // Each complete hour is two half-hours of 600 + 500 - 100, which makes 2000. That equals the
    // plan, so the deviation is 0, and the 2% corridor around 2000 runs from 1960 to 2040.
    Indicator(1, QStringLiteral("Завод"), 2, {kA, kB, kOut});
    // Hours 1-4 complete but hour 3, where kB has nothing; hour 5 first halves only.
    Values(kA, kDay, 1, 9, 600);
    Values(kB, kDay, 1, 9, 500);
    Values(kOut, kDay, 1, 9, 100);
    // Removes kB's half-hours 5 and 6, so hour 3 sums only two of three feeders: 2 × (600 - 100) =
    // 1000.
    ExecSql(kMeter,
            QStringLiteral("delete from buf_v_int where n_fid = 2 and n_inter_ras in (5, 6)"));
    PlanDay(1, kDay, 2000, 1900);
    Open(kDay);
    TMDIChild* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    ASSERT_EQ(w->Rows.size(), 24u);
    EXPECT_EQ(w->FeederCount, 3);
    EXPECT_EQ(w->Rows[0].fact, 2 * (600.0 + 500 - 100));
    EXPECT_EQ(w->Rows[0].dev, 0.0);
    EXPECT_EQ(w->Rows[2].fact, 1000.0);  // incomplete: partial sum
    // Hour 5 (index 4) has only half-hour 9, worth 1000, which is doubled to the projected 2000;
    // it is the last hour with data.
    EXPECT_EQ(w->LastIndex, 4);
    EXPECT_EQ(w->Rows[4].fact, 2000.0);  // projected from the first half
    EXPECT_EQ(w->Rows[23].ppp, 2000.0);  // hour 24 keyed 23:59
    EXPECT_EQ(w->Rows[23].rd, 1900.0);
    EXPECT_EQ(w->Rows[0].upper, 2040.0);
    EXPECT_EQ(w->Rows[0].lower, 1960.0);

    // Table: whole numbers grouped, deviation in hundredths, hours labelled.
    EXPECT_EQ(w->Grid->Cell(0, 0), QStringLiteral("10.12.2026"));
    // Cell takes the column, then the row. Column 0 holds the headers and column h holds hour h;
    // row 0 holds the date and hour labels, and rows 1 to 4 hold fact, plan, deviation and
    // contract volume.
    EXPECT_EQ(w->Grid->Cell(1, 0), QStringLiteral("00:00-01:00"));
    EXPECT_EQ(w->Grid->Cell(0, 1), QStringLiteral("Факт, КВт"));
    EXPECT_EQ(w->Grid->Cell(0, 3), QStringLiteral("Откл., 2%"));
    EXPECT_EQ(w->Grid->Cell(1, 1), QStringLiteral("2 000"));
    EXPECT_EQ(w->Grid->Cell(1, 2), QStringLiteral("2 000"));
    EXPECT_EQ(w->Grid->Cell(1, 3), QStringLiteral("0"));
    EXPECT_EQ(w->Grid->Cell(1, 4), QStringLiteral("1 900"));
    EXPECT_EQ(w->Grid->Cell(3, 1), QString());                // incomplete hour hidden
    EXPECT_EQ(w->Grid->Cell(5, 1), QStringLiteral("2 000"));  // projected hour shown
    EXPECT_EQ(w->Grid->Cell(6, 1), QString());

    // Chart: complete hours in ColorFact, the projected hour a gap.
    EXPECT_EQ(Series(0).PointCount(), 24);
    // Chart points are zero-based, so point 0 is hour 1, drawn in ColorFact green; the incomplete
    // hour 3 and the projected hour 5 are gaps.
    EXPECT_EQ(Series(0).Point(0).value, 2000.0);
    EXPECT_EQ(Series(0).Point(0).color, QColor(0, 0x80, 0));
    EXPECT_TRUE(Series(0).Point(2).IsNull());
    EXPECT_TRUE(Series(0).Point(4).IsNull());
    EXPECT_EQ(Series(5).Point(0).label, QStringLiteral("00-01"));
    EXPECT_TRUE(Series(5).Point(0).IsNull());
    EXPECT_EQ(Series(2).Title(), QStringLiteral("-2%"));
    EXPECT_EQ(Series(3).Point(0).value, 2040.0);

    // With incomplete hours drawn: partial sum and projection get their colours.
    DrawFullHour = true;
    MainForm->RefreshAll();
    EXPECT_EQ(w->Grid->Cell(3, 1), QStringLiteral("1 000"));
    EXPECT_EQ(Series(0).Point(2).value, 1000.0);
    EXPECT_EQ(Series(0).Point(2).color, QColor(0xFF, 0x80, 0x80));  // ColorIncomplete
    EXPECT_EQ(Series(0).Point(4).value, 2000.0);
    EXPECT_EQ(Series(0).Point(4).color, QColor(0, 0, 0xFF));  // ColorHalfHour

    // Megawatts: everything divided before rounding.
    Dimention = 0;
    MainForm->RefreshAll();
    EXPECT_DOUBLE_EQ(*w->Rows[0].fact, 2.0);
    EXPECT_EQ(w->Grid->Cell(0, 2), QStringLiteral("ППП, МВт"));
    EXPECT_EQ(w->Grid->Cell(1, 1), QStringLiteral("2"));
    EXPECT_EQ(w->Chart->Model().LeftAxis().Title(), QStringLiteral("Мощность, МВт"));
}

TEST_P(IndicatorWindow, NoFeedersNoDataAndTheAxisAtZero) {
    if (Skipped())
        GTEST_SKIP();
    // An indicator without feeders gives LastIndex -1 and an empty fact cell in every column, and
    // the grid stays scrolled to column 1.
    Indicator(1, QStringLiteral("Пусто"), 2, {});
    PlanDay(1, kDay, 100, 90);
    Open(kDay);
    TMDIChild* w = Window();
    EXPECT_EQ(w->FeederCount, 0);
    EXPECT_EQ(w->LastIndex, -1);
    EXPECT_EQ(w->Rows[0].ppp, 100.0);
    for (int c = 1; c <= 24; ++c) {
        EXPECT_EQ(w->Grid->Cell(c, 1), QString());
    }
    EXPECT_EQ(w->Grid->LeftCol(), 1);
    // Only plan, corridor and contract enter the axis.
    EXPECT_EQ(w->Chart->Model().LeftAxis().Maximum(), 102.0);
    EXPECT_EQ(w->Chart->Model().LeftAxis().Minimum(), 90.0);

    // Nothing at all: minimum = maximum = 0 with the offsets.
    ExecSql(kRef, QStringLiteral("delete from vemta_kvadrol"));
    MainForm->RefreshAll();
    const platform::ValueAxis& axis = w->Chart->Model().LeftAxis();
    EXPECT_FALSE(axis.Automatic());
    EXPECT_EQ(axis.Minimum(), 0.0);
    EXPECT_EQ(axis.Maximum(), 0.0);
    EXPECT_EQ(axis.MinimumOffset(), 5);
    EXPECT_EQ(axis.MaximumOffset(), 5);
}

TEST_P(IndicatorWindow, AllNegativeValuesSetTheAxisBelowZero) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Отдача"), 2, {kOut});
    // kOut is subtracted, so every hour is -(100 + 100) = -200, the same as its plan.
    Values(kOut, kDay, 1, 48, 100);
    PlanDay(1, kDay, -200, -150);
    Open(kDay);
    const platform::ValueAxis& axis = Window()->Chart->Model().LeftAxis();
    EXPECT_FALSE(axis.Automatic());
    // The maximum is the contract volume of -150; the minimum of -204 is the plan of -200 widened
    // by 2%.
    EXPECT_EQ(axis.Maximum(), -150.0);  // contract volume
    EXPECT_EQ(axis.Minimum(), -204.0);  // lower corridor bound of -200
    // A later refresh with positive data goes back up without an error.
    ExecSql(kRef, QStringLiteral("update vemta_kvadrol set \"limit\" = 300, limit_rd = 250"));
    ExecSql(kMeter, QStringLiteral("update buf_v_int set n_gr_ty = 2"));
    MainForm->RefreshAll();
    EXPECT_FALSE(axis.Automatic());
    // After the update, the upper corridor 300 × 1.02 = 306 sets the maximum, while the fact of
    // -200 per hour still sets the minimum.
    EXPECT_EQ(axis.Maximum(), 306.0);
    EXPECT_EQ(axis.Minimum(), -200.0);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_P(IndicatorWindow, AutumnClockChangeDayShowsTheDoubledHour) {
    if (Skipped())
        GTEST_SKIP();
    // 25 October 2026 is the autumn clock change day, with 50 half-hours; half-hour t stores the
    // value t, so each sum shows which half-hours it holds.
    const QDate autumn(2026, 10, 25);
    Indicator(1, QStringLiteral("Осень"), 2, {kA});
    QSqlDatabase::database(kMeter).transaction();
    for (int t = 1; t <= 50; ++t) {
        Value(kA, autumn, t, t);
    }
    QSqlDatabase::database(kMeter).commit();
    Open(autumn);
    TMDIChild* w = Window();
    // Hour 3 (index 2) is the doubled hour: half-hours 5 to 8 sum to 26, and it is still drawn as
    // complete. The later hours shift by two half-hours, so hour 24 holds 49 and 50.
    EXPECT_EQ(w->Rows[2].doubled, 1);
    EXPECT_EQ(w->Rows[2].fact, 5.0 + 6 + 7 + 8);
    EXPECT_EQ(w->Rows[3].fact, 9.0 + 10);
    EXPECT_EQ(w->Rows[23].fact, 49.0 + 50);
    EXPECT_EQ(Series(0).Point(2).value, 26.0);
    EXPECT_EQ(Series(0).Point(2).color, QColor(0, 0x80, 0));
    EXPECT_EQ(w->Grid->Cell(3, 0), QStringLiteral("02:00-03:00"));

    // The same day inside an October month view.
    MainForm->rbMonth->click();
    // The month view runs from the 1st to the shown day only: 25 days × 24 rows, so the 25th
    // starts at row 24 × 24 = 576.
    ASSERT_EQ(w->Rows.size(), 25u * 24);
    EXPECT_EQ(w->Rows[24 * 24 + 2].fact, 26.0);
    EXPECT_EQ(w->Rows[24 * 24 + 23].fact, 99.0);
    EXPECT_EQ(w->Grid->Cell(0, 0), QStringLiteral("Октябрь 2026"));
    EXPECT_EQ(w->Grid->Cell(1, 0), QStringLiteral("01.10 00-01"));
    EXPECT_EQ(Series(5).Point(0).label, QStringLiteral("01.10 00-01"));
}

TEST_P(IndicatorWindow, DisplaySwitchesCaptionAndScroll) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Город"), 2, {kA});
    Values(kA, kDay, 1, 40, 50);
    PlanDay(1, kDay, 100, 5000);
    Open(kDay);
    // With the contract and the corridor hidden, the grid keeps four rows, the panel shrinks to 96
    // pixels and those series become gaps. The axis then scales by the plan of 100 alone, not by
    // the contract of 5000 or the corridor of 102.
    ShowRD = false;
    ShowCorridor = false;
    MainForm->RefreshAll();
    TMDIChild* w = Window();
    EXPECT_EQ(w->Grid->RowCount(), 4);
    EXPECT_EQ(w->Panel1->height(), 96);
    EXPECT_EQ(w->Grid->Cell(0, 4), QString());  // the hidden row
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(Series(4).Point(i).IsNull());
        EXPECT_TRUE(Series(2).Point(i).IsNull());
        EXPECT_TRUE(Series(3).Point(i).IsNull());
    }
    EXPECT_FALSE(Series(4).ShownInLegend());
    EXPECT_FALSE(Series(0).ShownInLegend());
    EXPECT_EQ(w->Chart->Model().LeftAxis().Maximum(), 100.0);  // neither 5000 nor 102

    // The last hour with data stays in view.
    const int last = w->LastIndex + 1;
    EXPECT_LE(w->Grid->LeftCol(), last);
    EXPECT_GE(w->Grid->LeftCol() + w->Grid->FullyVisibleColumns() - 1, last);

    // WithBypass adds a suffix to the window and chart titles; turning FullLegendName off gives
    // the short series titles.
    WithBypass = true;
    FullLegendName = false;
    MainForm->RefreshAll();
    MainForm->ApplyTitles();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Город (с учетом ОВ)"));
    EXPECT_EQ(w->Chart->Model().Title(), QStringList{QStringLiteral("Город (с учетом ОВ)")});
    EXPECT_EQ(Series(5).Title(), QStringLiteral("Факт"));
    EXPECT_EQ(Series(1).Title(), QStringLiteral("ППП"));
    WithBypass = false;
}

TEST_P(IndicatorWindow, BadValuesAreReportedAndTheRestIsShown) {
    if (Skipped())
        GTEST_SKIP();
    // These feeder keys have no rows in the metering fixture, yet the indicator includes the
    // feeder, so no hour can ever be complete.
    const Feeder missing{7, 70, 7, 1, 1};  // not in the metering database
    Indicator(1, QStringLiteral("Плохо"), 2, {kA, missing});
    Values(kA, kDay, 1, 4, 10);
    PlanDay(1, kDay, 40, 30);
    // Hour 1's plan row is keyed at 01:00:00, so this leaves hour 1 without a plan.
    ExecSql(kRef, QStringLiteral(
                      "update vemta_kvadrol set \"limit\" = null where iddate like '% 01:00:00'"));
    const bool sqlite = QString::fromLatin1(GetParam()) == QLatin1String("sqlite");
    if (sqlite) {  // only a text column can hold a text value
        Value(kA, kDay, 5, QStringLiteral("abc"));
    }
    Open(kDay);
    TMDIChild* w = Window();
    // kA's two half-hours of 10 give 20, yet the grid leaves the value out because only one of two
    // feeders has data; the null plan leaves ppp empty.
    EXPECT_EQ(w->Rows[0].fact, 20.0);
    EXPECT_FALSE(w->Rows[0].ppp);
    EXPECT_EQ(w->Rows[1].ppp, 40.0);
    EXPECT_EQ(w->Grid->Cell(1, 1), QString());  // 1 of 2 feeders: incomplete
    EXPECT_TRUE(MainForm->isEnabled());
    if (sqlite) {
        // The bad value is reported once, prefixed with the indicator name, and the form stays
        // enabled.
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("abc")));
        EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Плохо")));
    } else {
        EXPECT_TRUE(messages.messages().empty());
    }
}

TEST_P(IndicatorWindow, ValuesThatAreNotFiniteAreLeftOutAndReported) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Бесконечность"), 2, {kA, kB});
    // Hour 1: values so large that their sum would not be finite; hour 3: a
    // value that is no finite number (SQLite keeps 'inf' as text, PostgreSQL
    // has a NaN).
    Values(kA, kDay, 1, 2, 1.7e308);
    // Half-hours 1 and 2 get 1.7e308 from both feeders. kB has only the bad value in half-hour 5,
    // so hour 3 is 10 + 10 + 10 = 30.
    Values(kB, kDay, 1, 2, 1.7e308);
    Values(kA, kDay, 3, 8, 10);
    Values(kB, kDay, 3, 4, 10);
    Values(kB, kDay, 6, 8, 10);
    const bool sqlite = QString::fromLatin1(GetParam()) == QLatin1String("sqlite");
    Value(kB, kDay, 5, sqlite ? QStringLiteral("inf") : QStringLiteral("NaN"));
    PlanDay(1, kDay, 20, 20);
    Open(kDay);
    TMDIChild* w = Window();
    // Values with a magnitude of at least 1e300 are left out, so hour 1 has no fact at all; hour 2
    // is four values of 10.
    EXPECT_FALSE(w->Rows[0].fact);
    EXPECT_EQ(w->Grid->Cell(1, 1), QString());
    EXPECT_TRUE(Series(0).Point(0).IsNull());
    EXPECT_EQ(w->Rows[1].fact, 40.0);
    EXPECT_EQ(w->Rows[2].fact, 30.0);          // the bad half-hour left out
    EXPECT_TRUE(Series(0).Point(2).IsNull());  // so the hour is incomplete
    const platform::ValueAxis& axis = w->Chart->Model().LeftAxis();
    EXPECT_FALSE(axis.Automatic());
    EXPECT_TRUE(std::isfinite(axis.Maximum()) && std::isfinite(axis.Minimum()));
    // Both rejections arrive in a single message, with one part per bad value.
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(
        QStringLiteral("значение 1.7e+308 не учтено, так как по модулю оно не меньше 1e+300.")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(sqlite ? QStringLiteral("inf") : QStringLiteral("nan"), Qt::CaseInsensitive))
        << text.toStdString();
    EXPECT_FALSE(w->Stale()) << "the numbers shown are current";
}

// A half-hour where an added and a subtracted feeder each have a value beyond
// the largest magnitude keeps the usable values of its other feeders, signed;
// the half-hours around it are summed as usual.
TEST_P(IndicatorWindow, UsableValuesBesideUnusableOnesKeepTheirSigns) {
    if (Skipped())
        GTEST_SKIP();
    const Feeder out2{1, 10, 4, -1, -1};
    Indicator(1, QStringLiteral("Смешанный получас"), 2, {kA, kB, kOut, out2});
    Values(kA, kDay, 1, 4, 10);
    Values(kB, kDay, 1, 4, 10);
    Values(kOut, kDay, 1, 4, 4);
    Values(out2, kDay, 1, 4, 4);
    // Feeders 2 and 4 are kB and out2, one added and one subtracted; half-hour 2 belongs to hour
    // 1.
    ExecSql(kMeter, QStringLiteral("update buf_v_int set val = 1e301 "
                                   "where n_fid in (2, 4) and n_inter_ras = 2"));
    Open(kDay);
    TMDIChild* w = Window();
    EXPECT_EQ(w->Rows[0].fact, 18.0);  // 12, then 10 - 4 with the bad values left out
    EXPECT_EQ(w->Rows[1].fact, 24.0);  // 12 + 12
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("1e+301")))
        << messages.messages()[0].text.toStdString();
}

TEST_P(IndicatorWindow, NumbersOfAFailedRefreshAreMarkedAsOld) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Связь"), 2, {kA});
    Values(kA, kDay, 1, 10, 10);
    // With DrawTitle off, the test shows that the stale notice makes the title visible anyway.
    DrawTitle = false;
    Open(kDay);
    TMDIChild* w = Window();
    EXPECT_FALSE(w->Stale());
    // Renaming the table makes the next refresh's query fail.
    ExecSql(kMeter, QStringLiteral("alter table buf_v_int rename to buf_v_int_away"));
    MainForm->RefreshAll();
    ASSERT_EQ(messages.messages().size(), 1u);
    // The failed refresh gives exactly one message and marks the window stale.
    EXPECT_TRUE(w->Stale());
    EXPECT_EQ(w->Grid->Cell(1, 1), QStringLiteral("20"));  // still the old numbers
    const QStringList title = w->Chart->Model().Title();
    ASSERT_EQ(title.size(), 2);
    EXPECT_EQ(title[0], QStringLiteral("Связь"));
    EXPECT_TRUE(title[1].startsWith(QStringLiteral("Данные не обновлены с ")))
        << title[1].toStdString();
    EXPECT_TRUE(w->Chart->Model().TitleVisible()) << "shown even with titles off";

    // Restoring the table lets the next refresh succeed, which drops the notice and hides the
    // title again.
    ExecSql(kMeter, QStringLiteral("alter table buf_v_int_away rename to buf_v_int"));
    MainForm->RefreshAll();
    EXPECT_FALSE(w->Stale());
    EXPECT_EQ(w->Chart->Model().Title(), QStringList{QStringLiteral("Связь")});
    EXPECT_FALSE(w->Chart->Model().TitleVisible());
}

TEST_P(IndicatorWindow, TheLastHourWithDataStaysInViewAcrossResizes) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Окно"), 2, {kA});
    Values(kA, kDay, 1, 40, 10);  // up to hour 20
    Open(kDay);
    TMDIChild* w = Window();
    ASSERT_EQ(w->LastIndex, 19);
    QMdiSubWindow* sub = MainForm->SubWindowOf(w);
    ASSERT_NE(sub, nullptr);
    // Column 20, the last hour with data, must lie among the fully visible columns; the scroll bar
    // must agree with LeftCol, and LeftCol must not pass the last allowed left column.
    auto inView = [w] {
        const int left = w->Grid->LeftCol();
        return left <= 20 && left + w->Grid->FullyVisibleColumns() - 1 >= 20 &&
               w->Grid->ScrollBarValue() == left && left <= w->Grid->LastLeftCol();
    };
    auto rightmost = [w] {
        // Column 20 is the rightmost one fully shown (the grid is narrower
        // than the day).
        return w->Grid->LeftCol() + w->Grid->FullyVisibleColumns() - 1 == 20;
    };
    // QTRY retries until the window has handled each resize. When fewer than 20 columns fit,
    // column 20 must be the rightmost fully visible one, not merely visible.
    for (int width : {420, 700, 1300, 520}) {
        sub->resize(width, 400);
        QTRY_VERIFY2(inView(), qPrintable(QString::number(width)));
        if (w->Grid->FullyVisibleColumns() < 20) {
            QTRY_VERIFY2(rightmost(), qPrintable(QString::number(width)));
        }
    }
    // Maximizing and then restoring the subwindow must keep the same column in view.
    sub->showMaximized();
    QTRY_VERIFY(inView());
    sub->showNormal();
    QTRY_VERIFY(inView());
    // The frame's own resize tiles the windows anew.
    for (int width : {700, 1400, 900}) {
        MainForm->resize(width, 900);
        QTRY_VERIFY2(inView(), qPrintable(QString::number(width)));
    }
}

TEST_P(IndicatorWindow, MarksShowMegawattsWithTheirDecimals) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Марки"), 2, {kA});
    // Two half-hours of 60 give 120 kW, which is 0.12 MW; in the Russian locale its mark reads
    // "0,12".
    Values(kA, kDay, 1, 2, 60);
    Open(kDay);
    Dimention = 0;
    Marks = true;
    MainForm->RefreshAll();
    // SetMarksAll runs after RefreshAll so that the marks are switched on for the refreshed
    // series.
    MainForm->SetMarksAll();
    ASSERT_EQ(Series(0).Point(0).value, 0.12);
    EXPECT_TRUE(Series(0).MarksVisible());
    EXPECT_EQ(Series(0).MarkText(*Series(0).Point(0).value), QStringLiteral("0,12"));
}

TEST_P(IndicatorWindow, PrintingWithoutPrinterWritesAPdfAndRestoresTheTitle) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Печать"), 2, {kA});
    Open(kDay);
    // HOME points at the sandbox, so the PDF is written there; the old value is restored right
    // after printing.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", box.path(QStringLiteral("home")).toUtf8());
    QDir().mkpath(box.path(QStringLiteral("home")));
    DrawTitle = false;
    Window()->PrintChart();
    qputenv("HOME", home);
    // Printing with DrawTitle off leaves the title text and its hidden state as they were.
    EXPECT_EQ(Window()->Chart->Model().Title(), QStringList{QStringLiteral("Печать")});
    EXPECT_FALSE(Window()->Chart->Model().TitleVisible());
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    // The message holds the file path after its first '\r'; "%PDF" is the header every PDF file
    // starts with.
    const QString path = text.section(QLatin1Char('\r'), 1);
    ASSERT_TRUE(QFile::exists(path)) << text.toStdString();
    EXPECT_TRUE(path.startsWith(box.path(QStringLiteral("home"))));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(4), QByteArray("%PDF"));
}

// One run per engine; each name reaches MakeMeteringOf through GetParam.
INSTANTIATE_TEST_SUITE_P(Engines, IndicatorWindow, ::testing::Values("sqlite", "postgresql"));

}  // namespace
