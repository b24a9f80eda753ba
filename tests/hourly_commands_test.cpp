/*
 * Drives the hourly monitor's main form through its menu items, tool buttons and dialogs, then
 * checks the windows, captions, refresh counts, stored settings, opened URLs and reported messages
 * that follow. HourlyCommands::SetUp prepares a sandboxed program folder holding the report
 * template, a reference file listing three indicators for this computer, a connection setting that
 * points at that file, and a desktop opener that records URLs instead of opening them. Start then
 * creates the data module, a TestMainForm and the dialogs, in that order. TestMainForm makes
 * CountingChild and CountingTemperature windows, so tests can read how often each window refreshed
 * or printed. Modal dialogs are answered by WhenModal callbacks, which must be registered before
 * the command that opens the dialog. TearDown destroys the dialogs before the form, and the form
 * before the data module, then resets every global the tests touch.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include "common/core/Kor_func.h"
#include "common/core/connection_settings.h"
#include "common/core/hour_key.h"
#include "common/core/u_excel.h"
#include "common/u_dm.h"
#include "dialogs/u_limits.h"
#include "hourly/ChildWin_Temperature.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/Program.h"
#include "hourly/core/HourlyReport.h"
#include "hourly/core/u_config.h"
#include "hourly/u_lines_param.h"
#include "hourly/u_running_row.h"
#include "hourly/u_temperature.h"
#include "monitor_shared/About.h"
#include "platform/chart.h"
#include "platform/core/colors.h"
#include "platform/core/compname.h"
#include "platform/core/desktop.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/string_grid.h"
#include "spreadsheet_fixtures.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using namespace hourly;
using platform::ExecSql;
using platform::Registry;

namespace {

// Indicator 3 in the reference file has this same caption, so a test can tell the real temperature
// window from that indicator only through IsTemperatureWindow.
const QString kTemperatureCaption = QStringLiteral("Температура");

// An indicator window that counts its refreshes and its prints.
class CountingChild : public TMDIChild {
  public:
    using TMDIChild::TMDIChild;
    // The count goes up before the base refresh runs. Start leaves each indicator window at 1, so
    // a command that refreshes every window once shows 2.
    void RefreshData(const Period& period) override {
        ++refreshes;
        TMDIChild::RefreshData(period);
    }
    // Replaces printing completely, so no printer is reached and only the count records that the
    // command arrived at this window.
    void PrintChart() override { ++prints; }
    // Public so that tests can read it after static_cast from the form's child list.
    int refreshes = 0;
    int prints = 0;
};

// Does for the temperature window what CountingChild does for indicator windows. Only
// RefreshTemperature is counted.
class CountingTemperature : public TMDIChild_Temperature {
  public:
    void RefreshTemperature(const Period& period) override {
        ++refreshes;
        TMDIChild_Temperature::RefreshTemperature(period);
    }
    int refreshes = 0;
};

// Replaces both window factories, so every child the form builds during a test can be counted.
class TestMainForm : public TMainForm {
  public:
    // The indicator is handed on unchanged, so the caption and feeders come from the reference
    // file just as in the program.
    TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator) override {
        return new CountingChild(indicator);
    }
    TMDIChild* NewTemperatureWindow() override { return new CountingTemperature(); }
};

// Reads the refresh count of any child the form made. The temperature window is also a TMDIChild,
// so the dynamic_cast is tried first. The static_cast relies on every other child coming from
// TestMainForm::NewIndicatorWindow.
int RefreshesOf(TMDIChild* child) {
    if (auto* t = dynamic_cast<CountingTemperature*>(child)) {
        return t->refreshes;
    }
    return static_cast<CountingChild*>(child)->refreshes;
}

// The user's own folders (documents, settings) of the test, so that nothing is
// written into the real home folder.
class PrivateHome {
  public:
    // Saves HOME and XDG_CONFIG_HOME before overriding them, and creates the folder first, so
    // later writes into it do not fail.
    explicit PrivateHome(const QString& folder)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        QDir().mkpath(folder);
        qputenv("HOME", folder.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/.config")).toLocal8Bit());
    }
    // qgetenv gives an empty array both for an unset variable and for an empty one. Either case is
    // restored here as unset.
    ~PrivateHome() {
        qputenv("HOME", home_);
        if (config_.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", config_);
        }
    }

  private:
    QByteArray home_;
    QByteArray config_;
};

// The hourly monitor started on the sandbox's files with the dialogs created
// as the program block creates them: the workstation's indicators 1 "Завод"
// and 2 "Город" are shown, 3 "Температура" is not; the report template lies
// in the program folder; the desktop's opener is replaced.
class HourlyCommands : public ::testing::Test {
  protected:
    // Every step below writes to files or globals that Start and the program read. Start itself is
    // left to each test, so a test can change the reference data or the settings before the form
    // exists.
    void SetUp() override {
        ClearSettings();
        // These globals outlive a test, so a failed start or a view mode left by the previous test
        // would leak into this one.
        StartupFailed = false;
        Destroying = false;
        ViewMode = 0;
        // The C locale makes number texts use a dot, e.g. "-7.5" and "-12.25", which the grid
        // checks below expect.
        QLocale::setDefault(QLocale::c());
        QString error;
        // The spreadsheet fixtures must exist before UseTemplate copies one of them.
        ASSERT_TRUE(spreadsheet_fixtures::EnsureFixtures(&error)) << error.toStdString();
        QDir().mkpath(box.path(QStringLiteral("prog")));
        // Ends with a slash because UseTemplate and ReportTemplatePath-style paths are formed as
        // ProgramFolder() plus a bare file name.
        platform::SetProgramFolder(box.path(QStringLiteral("prog")) + QLatin1Char('/'));
        UseTemplate(QStringLiteral("report_template.xlsx"));
        referencePath = MakeReferenceFile(box);
        const QString c = QStringLiteral("fixture_ref");
        platform::OpenSqliteFile(c, referencePath);
        // Fifth column: 1 for the two indicators shown at start and 0 for indicator 3. Its caption
        // matches kTemperatureCaption.
        ExecSql(c,
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, :c, 1), "
                               "(2, 'Город', 3, :c, 1), (3, 'Температура', 2, :c, 0)"),
                {{QStringLiteral("c"), platform::ComputerName().toLower()}});
        // The fixture's own connection is dropped once the rows are written. The program opens the
        // file through the connection setting written next.
        platform::DropConnection(c);
        WriteTestConnection(box, referencePath);
        // Records each URL and answers with openerResult. Tests set that to false to play a
        // desktop with no application for the file.
        platform::SetDesktopOpener([this](const QUrl& url) {
            opened << url;
            return openerResult;
        });
    }

    // Dialogs first, then the form, then the data module, so that nothing destroyed later still
    // refers to something already gone.
    void TearDown() override {
        DestroyHourlyDialogs();
        delete form;
        form = nullptr;
        delete DM;
        DM = nullptr;
        platform::SetDesktopOpener(nullptr);
        platform::SetProgramFolder(QString());
        // Empties the global workbook and worksheet, so the next test starts with no report state
        // left over.
        ExcelBook = platform::Workbook();
        ExcelSheet = platform::Worksheet();
        ClearSettings();
        QLocale::setDefault(QLocale::c());
    }

    // Replaces the template in the program folder with a fixture. QFile::copy refuses to overwrite
    // an existing file, hence the remove first.
    void UseTemplate(const QString& fixture) {
        const QString target = platform::ProgramFolder() + kReportTemplateName;
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(spreadsheet_fixtures::Fixture(fixture), target));
    }

    // The data module has to exist before the form is built. Any startup failure is caught right
    // after construction, before the dialogs are created.
    void Start() {
        DM = new TDM();
        form = new TestMainForm();
        // A failed start would leave the form half-built, so the test stops here rather than
        // driving a broken form.
        ASSERT_FALSE(StartupFailed);
        CreateHourlyDialogs();
        form->resize(1200, 800);
        form->show();
        // Lets the show and the first layout finish, so sizes, scroll positions and child windows
        // are settled before the test looks at them.
        QCoreApplication::processEvents();
    }

    // Runs one statement on the reference file through a short-lived connection of its own. It
    // works whether or not the program has already opened that file.
    void Reference(const QString& sql, const platform::SqlParams& params = {}) {
        const QString c = QStringLiteral("fixture_ref_sql");
        platform::OpenSqliteFile(c, referencePath);
        ExecSql(c, sql, params);
        platform::DropConnection(c);
    }
    // HourKey turns hour 1 to 24 of a day into the stored key. The temperature window reads that
    // key back as the same hour.
    void StoreTemperature(const QDate& day, int hour, double value) {
        Reference(QStringLiteral("insert into vemta_kvadrol_temperature values (:d, :t)"),
                  {{QStringLiteral("d"), platform::DbDateTimeParam(HourKey(day, hour))},
                   {QStringLiteral("t"), value}});
    }

    // Starts with the temperature display on: the temperature window.
    TMDIChild_Temperature* StartWithTemperatureWindow() {
        // The setting has to be stored before Start, because the form reads it while building its
        // windows. The result is null if no temperature window was made.
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        reg.WriteBool(QStringLiteral("DrawTemperature"), true);
        reg.CloseKey();
        Start();
        return qobject_cast<TMDIChild_Temperature*>(MDIChild_Temperature);
    }

    // Children() is in window order: indicator 1, indicator 2, then the temperature window when it
    // exists. The list helpers below keep that order.
    QStringList Captions() const {
        QStringList list;
        for (TMDIChild* child : form->Children()) {
            list << child->windowTitle();
        }
        return list;
    }
    QList<int> Refreshes() const {
        QList<int> list;
        for (TMDIChild* child : form->Children()) {
            list << RefreshesOf(child);
        }
        return list;
    }
    // The geometry of the MDI sub-window, which is what tiling and cascading move, not the
    // geometry of the child inside it.
    QList<QRect> Geometries() const {
        QList<QRect> list;
        for (TMDIChild* child : form->Children()) {
            list << form->SubWindowOf(child)->geometry();
        }
        return list;
    }
    void Activate(TMDIChild* child) { form->mdiArea->setActiveSubWindow(form->SubWindowOf(child)); }
    // Compares the whole action text, including the '&' mnemonic. Returns nullptr when no
    // top-level menu has that title.
    QMenu* MenuNamed(const QString& title) const {
        for (QAction* a : form->menuBar()->actions()) {
            if (a->text() == title) {
                return a->menu();
            }
        }
        return nullptr;
    }
    // Runs the temperature input with the display box set to `show`; OK or
    // Cancel.
    void TemperatureInput(bool show, bool ok) {
        // Registered before the trigger, because the dialog runs modally and the trigger returns
        // only after the callback has closed it. BitBtn1 is OK and BitBtn2 is Cancel.
        WhenModal([show, ok](QWidget* modal) {
            auto* d = qobject_cast<Tf_temperature*>(modal);
            ASSERT_NE(d, nullptr);
            d->cbTemperature->setChecked(show);
            (ok ? d->BitBtn1 : d->BitBtn2)->click();
        });
        // N7 is the settings item that opens the temperature input.
        form->N7->trigger();
    }

    Sandbox box;
    // Declared after box, so the sandbox path exists when the home is redirected. Declared before
    // form, so the form and its dialogs see the private home.
    PrivateHome home{box.path(QStringLiteral("home"))};
    MessageCapture messages;
    QString referencePath;
    TestMainForm* form = nullptr;
    // Every URL the program asked the desktop to open, in order.
    QList<QUrl> opened;
    // What the replaced opener returns. false plays a desktop where no application opens the file.
    bool openerResult = true;
};

// ---- menus and tool bar ---------------------------------------------------

TEST_F(HourlyCommands, MenusToolBarAndHints) {
    // Start builds both indicator windows, so the menus and tool bar checked below are in their
    // started state.
    Start();
    const QList<QAction*> bar = form->menuBar()->actions();
    QStringList titles;
    for (QAction* a : bar) {
        titles << a->text();
    }
    // The About item is a top-level action and not a menu, so it is the fourth entry of the bar.
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("&Файл"), QStringLiteral("&Окно"),
                           QStringLiteral("Настройки"), QStringLiteral("О &программе...")}));
    EXPECT_EQ(bar[0]->statusTip(), QStringLiteral("File related commands"));
    EXPECT_EQ(bar[1]->statusTip(), QStringLiteral("Window related commands"));
    EXPECT_EQ(bar[3], form->Help1);

    struct Item {
        QString text;
        bool visible;
    };
    // Separators are listed as "-" so they can be compared, and so can their visibility.
    auto items = [](QMenu* menu) {
        std::vector<Item> list;
        for (QAction* a : menu->actions()) {
            list.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->isVisible()});
        }
        return list;
    };
    const std::vector<Item> file = items(MenuNamed(QStringLiteral("&Файл")));
    const std::vector<Item> expectedFile = {
        {QStringLiteral("&Новый"), true},
        {QStringLiteral("Обновить"), true},
        {QStringLiteral("Настройки"), false},
        {QStringLiteral("Печать активного окна"), true},
        {QStringLiteral("Загрузить данные из файла НП АТС (Excel) "), false},
        {QStringLiteral("-"), true},
        {QStringLiteral("&Выход"), true}};
    ASSERT_EQ(file.size(), expectedFile.size());
    for (size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(file[i].text, expectedFile[i].text) << i;
        EXPECT_EQ(file[i].visible, expectedFile[i].visible) << i;
    }
    const std::vector<Item> settings = items(MenuNamed(QStringLiteral("Настройки")));
    const std::vector<Item> expectedSettings = {
        {QStringLiteral("Общие настройки"), true},
        {QStringLiteral("Ввод плановых величин"), true},
        {QStringLiteral("Ввод температуры"), true},
        {QStringLiteral("Параметры линий"), true},
        {QStringLiteral("-"), false},
        {QStringLiteral("Настройка бегущей строки"), false}};
    ASSERT_EQ(settings.size(), expectedSettings.size());
    for (size_t i = 0; i < settings.size(); ++i) {
        EXPECT_EQ(settings[i].text, expectedSettings[i].text) << i;
        EXPECT_EQ(settings[i].visible, expectedSettings[i].visible) << i;
    }
    // Ctrl+N is bound to FileNew1, the item that rebuilds the windows.
    EXPECT_EQ(form->FileNew1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(form->FileNew1->statusTip(), QStringLiteral("Create a new file"));
    EXPECT_EQ(form->FileExit1->statusTip(), QStringLiteral("Exit application"));
    EXPECT_EQ(form->WindowCascade1->statusTip(), QStringLiteral("Cascade"));
    EXPECT_EQ(form->WindowArrangeAll1->statusTip(), QStringLiteral("Arrange All"));

    // The tool bar: the report button shown with its hint, the bypass button
    // hidden, both after the slide show.
    const QList<QAction*> tools = form->ToolBar1->actions();
    QStringList tips;
    // Only buttons that are actually shown on the tool bar count, so hidden buttons leave no tip
    // in the list.
    for (QAction* a : tools) {
        if (auto* b = qobject_cast<QToolButton*>(form->ToolBar1->widgetForAction(a))) {
            if (a->isVisible()) {
                tips << b->toolTip();
            }
        }
    }
    // Only the last three visible tips are compared, so the buttons before them in the bar do not
    // matter to this check.
    EXPECT_EQ(tips.mid(tips.size() - 3),
              (QStringList{QStringLiteral("Обновить"),
                           QStringLiteral("Автоматическая смена активного окна"),
                           QStringLiteral("Формирование отчета для активного окна")}));
    // Finds the action that carries the button. A button not on the tool bar counts as hidden.
    auto shown = [&](QWidget* button) {
        for (QAction* a : tools) {
            if (form->ToolBar1->widgetForAction(a) == button) {
                return a->isVisible();
            }
        }
        return false;
    };
    EXPECT_TRUE(shown(form->ToolButton7));
    EXPECT_FALSE(shown(form->btn_ov));

    // "&Выход" does nothing; the hidden items stay hidden.
    const QList<TMDIChild*> windows = form->Children();
    // N8 is the hidden settings item that is checked against the ticker dialog below.
    form->FileExit1->trigger();
    form->N8->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Children(), windows);
    EXPECT_FALSE(form->N2->isVisible());
    EXPECT_FALSE(f_runnig_row->isVisible());
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(HourlyCommands, WindowMenuListsTheOpenWindows) {
    Start();
    QMenu* menu = MenuNamed(QStringLiteral("&Окно"));
    ASSERT_NE(menu, nullptr);
    const QList<TMDIChild*> children = form->Children();
    // The first window is made active, so the list shown next can mark it as checked.
    Activate(children[0]);
    // The list of windows is built when the menu is about to show, so the signal is sent by hand.
    emit menu->aboutToShow();
    QList<QAction*> actions = menu->actions();
    // Five fixed window commands, one separator and one entry per open window.
    ASSERT_EQ(actions.size(), 5 + 1 + 2);
    EXPECT_EQ(actions[0], form->WindowCascade1);
    EXPECT_EQ(actions[4], form->WindowArrangeAll1);
    EXPECT_TRUE(actions[5]->isSeparator());
    // Entries are numbered from &1 in window order and marked by their caption.
    EXPECT_EQ(actions[6]->text(), QStringLiteral("&1 Завод"));
    EXPECT_EQ(actions[7]->text(), QStringLiteral("&2 Город"));
    EXPECT_TRUE(actions[6]->isChecked());
    EXPECT_FALSE(actions[7]->isChecked());
    actions[7]->trigger();
    EXPECT_EQ(form->ActiveChild(), children[1]);

    // Shown again, the list follows the windows: a closed one has gone.
    form->SubWindowOf(children[0])->close();
    // Lets the close complete, so the window has left the form's list before the menu is rebuilt.
    QCoreApplication::processEvents();
    emit menu->aboutToShow();
    actions = menu->actions();
    // With one window left there is one entry, numbered &1 again.
    ASSERT_EQ(actions.size(), 5 + 1 + 1);
    EXPECT_EQ(actions[6]->text(), QStringLiteral("&1 Город"));
    EXPECT_TRUE(actions[6]->isChecked());

    form->WindowMinimizeAll1->trigger();
    EXPECT_TRUE(form->SubWindowOf(children[1])->isMinimized());
    form->WindowArrangeAll1->trigger();  // arranges the icons, restores nothing
    EXPECT_TRUE(form->SubWindowOf(children[1])->isMinimized());
}

TEST_F(HourlyCommands, PrintGoesToTheActiveWindowOnly) {
    Start();
    const QList<TMDIChild*> children = form->Children();
    // The second window is made active, so a print reaching the first window would show up as a
    // count of 1 there.
    Activate(children[1]);
    // N6 prints the active window only.
    form->N6->trigger();
    EXPECT_EQ(static_cast<CountingChild*>(children[0])->prints, 0);
    EXPECT_EQ(static_cast<CountingChild*>(children[1])->prints, 1);

    form->CloseAllWindows();
    form->N6->trigger();  // no window: nothing
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(HourlyCommands, BypassButtonMarksTheCaptionsAndRefreshes) {
    Start();
    // The button is hidden: pressed as its handler sees it.
    form->btn_ov->setChecked(true);
    // Runs the handler directly, with the button checked as if pressed. Bypass mode is read from
    // the button's checked state.
    form->btn_ovClick();
    EXPECT_TRUE(WithBypass);
    // Each indicator window is at 1 after Start, so 2 means one refresh from the button.
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2}));
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Завод (с учетом ОВ)"),
                                       QStringLiteral("Город (с учетом ОВ)")}));
    // The first line of the chart title follows the new caption.
    EXPECT_EQ(form->Children()[0]->Chart->Model().Title().value(0),
              QStringLiteral("Завод (с учетом ОВ)"));
    // Unchecked and handled again: the suffix goes away, and the mode goes with it.
    form->btn_ov->setChecked(false);
    form->btn_ovClick();
    EXPECT_FALSE(WithBypass);
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город")}));
}

// ---- the configured document ---------------------------------------------

TEST_F(HourlyCommands, HiddenSettingsItemOpensTheConfiguredDocument) {
    Start();
    struct Case {
        QString stored;
        QUrl expected;
    };
    // A local file with a non-ASCII name. It is opened as a file URL, not as text.
    const QString document = box.path(QStringLiteral("Руководство.pdf"));
    // Creates the file, so the stored path names a file that exists.
    QFile(document).open(QIODevice::WriteOnly);
    // One case stores a local path and expects a file URL. The other stores a web address and
    // expects it unchanged.
    for (const Case& c : {Case{document, QUrl::fromLocalFile(document)},
                          Case{QStringLiteral("https://example.org/kvadrol"),
                               QUrl(QStringLiteral("https://example.org/kvadrol"))}}) {
        // The machine-wide store. It is opened for writing, so the key is created when missing.
        Registry reg(Registry::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\"), true));
        reg.WriteString(QStringLiteral("url_path"), c.stored);
        reg.CloseKey();
        // Cleared for each case, so every case sees exactly one URL.
        opened.clear();
        // N2 is the hidden settings item that opens the configured document.
        form->N2->trigger();
        EXPECT_EQ(opened, QList<QUrl>{c.expected}) << c.stored.toStdString();
    }
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(HourlyCommands, MissingMachineKeyIsMadeWithAnEmptyValueOrCountsAsEmpty) {
    Start();
    // No key yet: nothing is opened, and the key with an empty value is created, as the checks
    // below read back.
    form->N2->trigger();
    EXPECT_TRUE(opened.isEmpty());
    Registry reg(Registry::Root::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\"), false));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("url_path")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("url_path")), QString());
    reg.CloseKey();

    // A machine-wide folder the user may not write: the value counts as empty.
    QFile blocker(box.path(QStringLiteral("not-a-folder")));
    // A plain file where a folder is expected. No machine folder can be created under it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Points the machine-wide store below that file, so the key can be neither read nor made.
    Registry::SetRootFolder(Registry::Root::LocalMachine,
                            box.path(QStringLiteral("not-a-folder/machine")));
    // Even with the store out of reach, no URL is opened and no message is given.
    form->N2->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// ---- temperature ------------------------------------------------------------

TEST_F(HourlyCommands, TemperatureInputSwitchesTheTemperatureWindow) {
    Start();
    ASSERT_EQ(form->Children().size(), 2);
    // The temperature display is off by default, so no temperature window exists yet.
    EXPECT_EQ(MDIChild_Temperature, nullptr);

    // On and OK: the window is made, last, and the three are tiled side by side.
    TemperatureInput(true, true);
    // OK stores the box's state in the global DrawTemperature.
    EXPECT_TRUE(DrawTemperature);
    ASSERT_EQ(form->Children().size(), 3);
    TMDIChild* temperature = form->Children()[2];
    EXPECT_EQ(MDIChild_Temperature, temperature);
    EXPECT_TRUE(temperature->IsTemperatureWindow());
    EXPECT_EQ(temperature->windowTitle(), kTemperatureCaption);
    // The same Tag is checked again after the rebuild below.
    EXPECT_EQ(temperature->Tag, 2);
    EXPECT_EQ(RefreshesOf(temperature), 2);  // loaded when made, refreshed after OK
    // The indicator windows stay at 1: OK refreshes only the temperature window.
    EXPECT_EQ(Refreshes().mid(0, 2), (QList<int>{1, 1}));
    QList<QRect> g = Geometries();
    // Side by side: the first and the last window share a top edge, and the second lies left of
    // the last.
    EXPECT_EQ(g[0].top(), g[2].top());
    EXPECT_LT(g[1].left(), g[2].left());

    // Cancel only tiles the windows again.
    form->mdiArea->cascadeSubWindows();
    // Cascaded first, so Cancel's tiling can be told apart: g holds the tiled geometries from
    // before.
    TemperatureInput(false, false);
    EXPECT_TRUE(DrawTemperature);
    EXPECT_EQ(form->Children().size(), 3);
    EXPECT_EQ(Geometries(), g);
    EXPECT_EQ(RefreshesOf(temperature), 2);

    // OK with the display still on refreshes it (new temperatures show at once).
    StoreTemperature(platform::WallClockNow().date(), 1, -7.5);
    // The display is already on, so OK refreshes the existing window and makes no second one.
    TemperatureInput(true, true);
    EXPECT_EQ(form->Children().size(), 3);
    EXPECT_EQ(RefreshesOf(temperature), 3);
    // Column 1 is hour 1, row 1 is the value row, and the C locale gives "-7.5".
    EXPECT_EQ(temperature->Grid->Cell(1, 1), QStringLiteral("-7.5"));

    // Off and OK: the window goes; the others are tiled one above the other.
    TemperatureInput(false, true);
    // Switching the display off also clears the global window pointer.
    EXPECT_FALSE(DrawTemperature);
    EXPECT_EQ(MDIChild_Temperature, nullptr);
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город")}));
    g = Geometries();
    // Stacked: both windows have the same left edge, the first one above.
    EXPECT_EQ(g[0].left(), g[1].left());
    EXPECT_LT(g[0].top(), g[1].top());

    // The rebuild makes it again when the display is on; the user may close it.
    DrawTemperature = true;
    // FileNew1 rebuilds all windows from the settings and makes the temperature window again.
    form->FileNew1->trigger();
    ASSERT_NE(MDIChild_Temperature, nullptr);
    EXPECT_EQ(MDIChild_Temperature->Tag, 2);
    form->SubWindowOf(MDIChild_Temperature)->close();
    // Closing only schedules the deletion. Delivering the deferred deletes destroys the window
    // now, and the global pointer is cleared by then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MDIChild_Temperature, nullptr);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// The temperature window shows its first hours while the first hour without
// a temperature fits, also when it was made while the frame was narrower (a
// window manager maximises the frame only after the windows were built); a
// position the user scrolled to stays.
TEST_F(HourlyCommands, TemperatureWindowShowsItsFirstHoursWhileTheFirstGapFits) {
    const QDate today = platform::WallClockNow().date();
    // Hours 1 to 3 are stored, so the first hour without a temperature is column 4.
    for (int hour = 1; hour <= 3; ++hour) {
        StoreTemperature(today, hour, -hour);  // the first gap is hour 4
    }
    Start();
    // The started form is maximised, and a maximised window ignores resize, so it is restored to
    // normal first.
    form->showNormal();
    form->resize(900, 600);
    QCoreApplication::processEvents();
    TemperatureInput(true, true);
    ASSERT_NE(MDIChild_Temperature, nullptr);
    platform::StringGrid* grid = MDIChild_Temperature->Grid;
    // At 900 pixels fewer than 4 hour columns fit fully, so the grid scrolls past column 1 to
    // bring column 4 into view.
    ASSERT_LT(grid->FullyVisibleColumns(), 4) << "too narrow for the first gap";
    EXPECT_GT(grid->LeftCol(), 1);

    // Once the frame is wide enough for column 4, the grid returns to column 1, though the window
    // was made while the frame was narrow.
    form->resize(1920, 1000);
    QCoreApplication::processEvents();
    ASSERT_GE(grid->FullyVisibleColumns(), 4) << "the first gap fits";
    EXPECT_EQ(grid->LeftCol(), 1);

    // Two wheel notches downward, 120 units each, with no buttons or modifiers.
    QWheelEvent wheel(QPointF(10, 10), grid->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -2 * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid, &wheel);
    // Two notches move the grid two columns, from column 1 to column 3.
    ASSERT_EQ(grid->LeftCol(), 3);
    // A small resize after the user's scroll, to check that the position is not reset.
    form->resize(1900, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->LeftCol(), 3) << "where the user scrolled to";
}

// A stored temperature that is no number, or beyond the numbers the monitor
// computes with, is left out and reported once, by the window's name.
TEST_F(HourlyCommands, TemperatureThatIsNoNumberIsLeftOutAndReportedByTheWindowsName) {
    const QDate today = platform::WallClockNow().date();
    // 1.7e308 is a valid double but is beyond the limit of 1e+300 in absolute value, so it is left
    // out.
    StoreTemperature(today, 1, 1.7e308);
    StoreTemperature(today, 2, -4.0);
    // A text where a number is expected, for hour 3.
    Reference(QStringLiteral("insert into vemta_kvadrol_temperature values (:d, 'тепло')"),
              {{QStringLiteral("d"), platform::DbDateTimeParam(HourKey(today, 3))}});
    TMDIChild_Temperature* window = StartWithTemperatureWindow();
    ASSERT_NE(window, nullptr);
    // Both bad hours go into one message, given while the window loads at start.
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    const QString text = messages.texts()[0];
    const QString day = today.toString(QStringLiteral("dd.MM.yyyy"));
    // The message starts with the window's caption, the day and the hour range.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Температура: ") + day +
                                QStringLiteral(", 00:00-01:00: значение 1.7e+308 не учтено, так "
                                               "как по модулю оно не меньше 1e+300.")))
        << text.toStdString();
    // The second bad value is reported with its hour range and the stored text itself.
    EXPECT_TRUE(text.contains(day + QStringLiteral(", 02:00-03:00: ")) && text.contains("тепло"))
        << text.toStdString();
    // Left-out hours are blank in the grid. Hour 2's -4 is the only value shown.
    EXPECT_EQ(window->Grid->Cell(1, 1), QString());
    EXPECT_EQ(window->Grid->Cell(2, 1), QStringLiteral("-4"));
    EXPECT_EQ(window->Grid->Cell(3, 1), QString());
    const platform::ValueAxis& axis = window->Chart->Model().LeftAxis();
    // The axis is computed from -4 alone, so neither bad value widens it.
    EXPECT_EQ(axis.Maximum(), -4.0);
    // The window counts as current even though values were left out.
    EXPECT_FALSE(window->Stale());
    // Another refresh reads the same bad values but reports nothing new.
    form->RefreshAll();
    EXPECT_EQ(messages.messages().size(), 1u) << "not again while it stays";
}

TEST_F(HourlyCommands, TemperatureWindowShowsTheStoredHours) {
    const QDate today = platform::WallClockNow().date();
    // Hours 1 to 3 and hour 24, so hours 4 to 23 are gaps.
    for (const auto& [hour, value] : {std::pair{1, -3.5}, {2, -12.25}, {3, -8.0}, {24, -1.0}}) {
        StoreTemperature(today, hour, value);
    }
    Registry reg;
    reg.OpenKey(kSettingsKey, true);
    reg.WriteBool(QStringLiteral("DrawTemperature"), true);
    // Stored as an integer colour value, which ColorFromWin converts when the window draws its
    // line.
    reg.WriteInteger(QStringLiteral("ColorTemperature"), 0x00FF00);
    reg.CloseKey();
    Start();
    auto* window = qobject_cast<TMDIChild_Temperature*>(MDIChild_Temperature);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form->Children().size(), 3);
    platform::StringGrid* grid = window->Grid;
    // One label column plus 24 hour columns for the day view.
    EXPECT_EQ(grid->ColCount(), 25);
    // A header row of hour ranges and one row of values. Cell takes column first, then row.
    EXPECT_EQ(grid->RowCount(), 2);
    // Column 0 holds the labels: the value row's label in row 1, the date in row 0.
    EXPECT_EQ(grid->Cell(0, 1), QStringLiteral("Температура, С"));
    EXPECT_EQ(grid->Cell(0, 0), today.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(grid->Cell(1, 0), QStringLiteral("00:00-01:00"));
    // Column 2 is hour 2, stored as -12.25.
    EXPECT_EQ(grid->Cell(2, 1), QStringLiteral("-12.25"));
    // Hour 4 has no stored value, so its cell stays blank.
    EXPECT_EQ(grid->Cell(4, 1), QString());
    EXPECT_EQ(grid->Cell(24, 0), QStringLiteral("23:00-00:00"));
    EXPECT_EQ(grid->Cell(24, 1), QStringLiteral("-1"));  // hour 24, keyed 23:59

    const platform::ChartModel& chart = window->Chart->Model();
    EXPECT_EQ(chart.Title(), QStringList{kTemperatureCaption});
    EXPECT_EQ(chart.LeftAxis().Title(), QStringLiteral("Температура, С"));
    const platform::ChartSeries& line = chart.Series(0);
    EXPECT_EQ(line.Title(), kTemperatureCaption);
    EXPECT_EQ(line.Color(), platform::ColorFromWin(0x00FF00));
    ASSERT_EQ(line.PointCount(), 24);
    // Points are numbered from 0, so point 1 is hour 2, labelled "01-02".
    EXPECT_EQ(line.Point(1).value, std::optional<double>(-12.25));
    EXPECT_EQ(line.Point(1).label, QStringLiteral("01-02"));
    // Point 5, hour 6, has no stored value and is a null point, not zero.
    EXPECT_TRUE(line.Point(5).IsNull());
    // The other series of the chart are emptied and kept out of the legend.
    for (int i = 1; i < chart.SeriesCount(); ++i) {
        EXPECT_EQ(chart.Series(i).PointCount(), 0) << i;
        EXPECT_FALSE(chart.Series(i).ShownInLegend()) << i;
    }
    EXPECT_TRUE(line.ShownInLegend());
    // The axis is fixed to the data: -1 at the top, -12.25 at the bottom.
    EXPECT_EQ(chart.LeftAxis().Maximum(), -1.0);  // negative temperatures only
    EXPECT_EQ(chart.LeftAxis().Minimum(), -12.25);
    EXPECT_FALSE(chart.LeftAxis().Automatic());

    // The refresh of all windows refreshes it for the month view too.
    form->rbMonth->click();
    // The month view has 24 columns for each day so far plus the label column, e.g. 25 days give
    // 601.
    EXPECT_EQ(grid->ColCount(), today.day() * 24 + 1);
    // The first hour column is the first day of the month, at the label for its first hour.
    EXPECT_EQ(grid->Cell(1, 0),
              HourLabel(platform::WallClock(today.addDays(1 - today.day()), QTime(1, 0)), false));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(HourlyCommands, TemperatureTableScrollsToTheFirstHourWithoutATemperature) {
    TMDIChild_Temperature* window = StartWithTemperatureWindow();
    ASSERT_NE(window, nullptr);
    QMdiSubWindow* sub = form->SubWindowOf(window);
    // The sub-window is shrunk so that fewer than 20 columns fit fully, as the next checks
    // require.
    sub->showNormal();
    sub->resize(400, 300);
    QCoreApplication::processEvents();
    // How many hour columns fit completely at this size. The expected scroll position below is
    // computed from it.
    const int visible = window->Grid->FullyVisibleColumns();
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, 20);
    EXPECT_EQ(window->Grid->LeftCol(), 1);  // nothing stored: stays where it is

    const QDate today = platform::WallClockNow().date();
    // Hours 1 to 19 are stored, so column 20 is the first gap. With, say, 6 columns fully visible,
    // LeftCol becomes 15 and columns 15 to 20 are shown.
    for (int hour = 1; hour < 20; ++hour) {
        StoreTemperature(today, hour, hour);
    }
    // The scroll follows a refresh, not only the window's creation.
    form->RefreshAll();
    QCoreApplication::processEvents();
    // Column 20, the first hour without a temperature, is the rightmost in view.
    EXPECT_EQ(window->Grid->LeftCol(), 20 - window->Grid->FullyVisibleColumns() + 1);
}

// ---- line colours -------------------------------------------------------------

TEST_F(HourlyCommands, LineColoursOkStoresAndRefreshesCancelKeeps) {
    Start();
    // Kept for comparison once the dialog is closed.
    const int factBefore = ColorFact;
    const int pppBefore = ColorPPP;
    QColor openedOn;
    QColor secondOpenedOn;
    // The outer callback answers the line colours dialog. The inner ones answer the colour dialog
    // that each button opens, and are registered before the click.
    WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<Tf_lines_param*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->p_fact->Color(), platform::ColorFromWin(factBefore));
        // Accepts a new colour for the fact line.
        WhenModal([&](QWidget* cd) {
            auto* dialog = qobject_cast<QColorDialog*>(cd);
            ASSERT_NE(dialog, nullptr);
            openedOn = dialog->currentColor();
            dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
            dialog->accept();
        });
        // The panel shows the chosen colour at once, before OK.
        d->btn_fact->click();
        EXPECT_EQ(d->p_fact->Color(), QColor(0x12, 0x34, 0x56));
        // The next button's dialog opens on the colour chosen last; Cancel
        // there changes nothing.
        WhenModal([&](QWidget* cd) {
            // Picks a colour but rejects it, so the panel has to keep its colour.
            auto* dialog = qobject_cast<QColorDialog*>(cd);
            ASSERT_NE(dialog, nullptr);
            secondOpenedOn = dialog->currentColor();
            dialog->setCurrentColor(Qt::yellow);
            dialog->reject();
        });
        // Opens on the colour chosen last, not on the colour of this button's own line.
        d->btn_ppp->click();
        // After Cancel the plan panel still shows the stored plan colour.
        EXPECT_EQ(d->p_ppp->Color(), platform::ColorFromWin(pppBefore));
        d->btn_ok->click();
    });
    // N10 opens the line colours dialog, which the callback above drives to OK.
    form->N10->trigger();
    // The first colour dialog of the run opens on black, not on the line's colour.
    EXPECT_EQ(openedOn, QColor(Qt::black));  // black the first time
    EXPECT_EQ(secondOpenedOn, QColor(0x12, 0x34, 0x56));
    // Red is kept in the low byte, so RGB 0x12, 0x34, 0x56 is stored as 0x563412.
    EXPECT_EQ(ColorFact, 0x563412);
    EXPECT_EQ(ColorPPP, pppBefore);
    // OK refreshes each indicator window once, from 1 to 2.
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2}));
    EXPECT_EQ(form->Children()[0]->Chart->Model().Series(0).Color(), QColor(0x12, 0x34, 0x56));
    // The colour reaches the settings store as the same colour value.
    SaveSettings();
    {
        // Read back from the same settings key the program writes.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("ColorFact")), 0x563412);
    }

    // A colour chosen and then Cancel: the setting stays, the next showing
    // shows it again, nothing is refreshed.
    WhenModal([&](QWidget* modal) {
        // The second showing of the dialog, answered with Cancel this time.
        auto* d = qobject_cast<Tf_lines_param*>(modal);
        ASSERT_NE(d, nullptr);
        // Accepts red for the temperature line, which Cancel must then throw away.
        WhenModal([&](QWidget* cd) {
            auto* dialog = qobject_cast<QColorDialog*>(cd);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(Qt::red);
            dialog->accept();
        });
        // The panel shows red while the dialog is open.
        d->btn_temperature->click();
        EXPECT_EQ(d->p_temperature->Color(), QColor(Qt::red));
        d->btn_cancel->click();
    });
    // Read before the trigger, which runs the callback above.
    const int temperatureBefore = ColorTemperature;
    // Cancel leaves the setting as it was and refreshes nothing.
    form->N10->trigger();
    EXPECT_EQ(ColorTemperature, temperatureBefore);
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2}));
    // Shown again, the panel is back at the stored colour and the red is gone.
    f_lines_param->show();
    EXPECT_EQ(f_lines_param->p_temperature->Color(), platform::ColorFromWin(temperatureBefore));
    // Closes the dialog shown by hand.
    f_lines_param->btn_cancel->click();

    // OK without any change keeps the nine values and still refreshes.
    const std::vector<int> all = {ColorFact,       ColorPPP,      ColorRD,
                                  ColorCor,        ColorPerebor,  ColorHalfPerebor,
                                  ColorIncomplete, ColorHalfHour, ColorTemperature};
    // A third showing, closed with OK without changing anything.
    WhenModal([](QWidget* modal) { qobject_cast<Tf_lines_param*>(modal)->btn_ok->click(); });
    form->N10->trigger();
    // All nine colour settings are unchanged after an OK with no change.
    EXPECT_EQ(
        (std::vector<int>{ColorFact, ColorPPP, ColorRD, ColorCor, ColorPerebor, ColorHalfPerebor,
                          ColorIncomplete, ColorHalfHour, ColorTemperature}),
        all);
    // Even an unchanged OK refreshes each window once more, from 2 to 3.
    EXPECT_EQ(Refreshes(), (QList<int>{3, 3}));
    EXPECT_EQ(f_lines_param->windowTitle(), QStringLiteral("Параметры линий"));
    // The dialog can be closed from its title bar.
    EXPECT_TRUE(f_lines_param->HasCloseBox());
}

// ---- report of the day -----------------------------------------------------

TEST_F(HourlyCommands, ReportIsRefusedForTemperatureAndMonthAndNeedsAWindow) {
    Start();
    // No window is open, so the report button has no window to work on.
    form->CloseAllWindows();
    form->ToolButton7->click();  // no window: nothing
    EXPECT_TRUE(messages.messages().empty());

    // Turning the display on before BuildWindows makes the temperature window as well.
    DrawTemperature = true;
    form->BuildWindows();
    ASSERT_NE(MDIChild_Temperature, nullptr);
    // The temperature window is made active, so the report is asked for it.
    Activate(MDIChild_Temperature);
    form->ToolButton7->click();
    // The only message so far: the refusal for temperature.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Отчет не доступен для температуры")});

    Activate(form->Children()[0]);
    // Month view, with an indicator window active.
    form->rbMonth->click();
    form->ToolButton7->click();
    // The second message: the report exists for the day view only.
    EXPECT_EQ(messages.texts().value(1),
              QStringLiteral("Отчет доступен только в режиме просмотра суточных данных"));
    EXPECT_TRUE(opened.isEmpty());
    // The report folder is never created when the report is refused.
    EXPECT_FALSE(QFileInfo::exists(ReportFolder()));
}

TEST_F(HourlyCommands, ReportOfTheDayIsSavedAndOpened) {
    Start();
    TMDIChild* child = form->Children()[1];
    Activate(child);
    // The rows are set directly, so the sheet's cells can be predicted: row 0 goes to sheet row 6,
    // with the value in B, the plan in C and the fact in D.
    child->Rows[0].rd = 10.0;
    child->Rows[0].fact = 12.5;  // no plan
    child->Rows[3].ppp = 0.4;
    // The report is made for the active window only, here the second indicator.
    form->ToolButton7->click();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    ASSERT_EQ(opened.size(), 1);
    const QString path = opened[0].toLocalFile();
    // The saved file lies directly in the report folder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(ReportFolder()).absoluteFilePath());
    // The report folder is inside the test's private home.
    EXPECT_TRUE(ReportFolder().startsWith(box.path(QStringLiteral("home"))));
    const QDate today = form->DateEdit1->Date();
    // The file is named after the caption and the day shown in the date edit.
    EXPECT_EQ(QFileInfo(path).fileName(),
              QStringLiteral("Город %1.xlsx").arg(today.toString(QStringLiteral("dd.MM.yyyy"))));
    // Opens the saved workbook again to read back the cells the report wrote.
    const platform::Worksheet sheet = platform::Workbook::Open(path).Sheet(1);
    EXPECT_EQ(sheet.Cell(QStringLiteral("B2")).ToVariant(), QVariant(platform::WallClock(today)));
    EXPECT_EQ(sheet.Cell(QStringLiteral("B3")).ToVariant(), QVariant(QStringLiteral("Город")));
    // Row 6 holds hour 1. Its value is 10.
    EXPECT_EQ(sheet.Cell(QStringLiteral("B6")).ToVariant(), QVariant(10.0));
    // Hour 1 has no plan, so its plan cell stays empty rather than 0.
    EXPECT_FALSE(sheet.Cell(QStringLiteral("C6")).ToVariant().isValid());
    EXPECT_EQ(sheet.Cell(QStringLiteral("D6")).ToVariant(), QVariant(12.5));
    // Rows[3] is hour 4, sheet row 9, where the plan cell holds 0.4.
    EXPECT_EQ(sheet.Cell(QStringLiteral("C9")).ToVariant(), QVariant(0.4));

    // Where no application opens it, the user is told where the file is.
    openerResult = false;
    // A second report of the same day is saved again and handed to the opener.
    form->ToolButton7->click();
    ASSERT_EQ(opened.size(), 2);
    // The second report gets its own path, so the first file is not overwritten.
    EXPECT_NE(opened[1], opened[0]);
    // The message names the file that could not be opened.
    EXPECT_EQ(messages.texts(), QStringList{ReportNotOpenedMessage(opened[1].toLocalFile())});
    EXPECT_TRUE(QFileInfo::exists(opened[1].toLocalFile()));
}

TEST_F(HourlyCommands, AnIndicatorNamedTemperatureHasItsReport) {
    // Makes indicator 3 a window shown at start, captioned like the temperature window.
    Reference(QStringLiteral("update vemta_sp set show_default = 1 where id = 3"));
    Start();
    ASSERT_EQ(Captions().value(2), kTemperatureCaption);
    TMDIChild* indicator = form->Children()[2];
    // Despite the caption, this is an indicator window, not the temperature window.
    EXPECT_FALSE(indicator->IsTemperatureWindow());
    Activate(indicator);
    // The refusal for temperature depends on the kind of window, not on the caption, so a report
    // is made.
    form->ToolButton7->click();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(HourlyCommands, ReportTemplateWithoutStartOrMissingIsToldAndSavesNothing) {
    // A template without the report's start cell, copied before the start.
    UseTemplate(QStringLiteral("report_without_start.xlsx"));
    Start();
    Activate(form->Children()[0]);
    form->ToolButton7->click();
    // The message names the template. No file is saved and nothing is opened.
    EXPECT_EQ(messages.texts(), QStringList{NoStartCellMessage(ReportTemplatePath())});
    EXPECT_TRUE(opened.isEmpty());
    // No report folder is created when the template is refused.
    EXPECT_FALSE(QFileInfo::exists(ReportFolder()));

    // With the template gone, the next attempt fails on the missing file.
    QFile::remove(ReportTemplatePath());
    form->ToolButton7->click();
    ASSERT_EQ(messages.messages().size(), 2u);
    // The missing template is reported as an error, with its path in the text.
    EXPECT_EQ(messages.messages()[1].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages()[1].text,
              QStringLiteral("Файл «%1» не найден.").arg(ReportTemplatePath()));
    EXPECT_TRUE(opened.isEmpty());
}

// ---- about box and ticker -------------------------------------------------

TEST_F(HourlyCommands, AboutBoxShowsTheVersionOfTheBuild) {
    Start();
    QString title;
    QString version;
    // Reads the labels while the box is modal, then closes it with its button.
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<monitor::TAboutBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->Label2->text();
        version = box->Label_Ver->text();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("О программе..."));
        // SpeedButton1 closes the box.
        box->SpeedButton1->click();
    });
    form->Help1->trigger();
    // The box is hidden after closing.
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_EQ(title, QStringLiteral("Квадрол"));
    const monitor::BuildInfo build = monitor::ProgramBuild();
    ASSERT_FALSE(build.version.isEmpty());
    // The version label joins the build's version and its build date, formatted by BuildDateText.
    EXPECT_EQ(version, QStringLiteral("Версия ") + build.version + QStringLiteral(" сборка ") +
                           monitor::BuildDateText(build.date));
    // The build date is the modification date of the running executable.
    EXPECT_EQ(build.date, QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date());
}

TEST(AboutBox, VersionTextWithAndWithoutAVersion) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The day, month and two-digit year follow the locale's short date format.
    EXPECT_EQ(monitor::VersionText({QStringLiteral("2.2.11.17"), QDate(2026, 12, 13)}, russian),
              QStringLiteral("Версия 2.2.11.17 сборка 13.12.26"));
    // The English locale orders the date with slashes but keeps the Russian words.
    EXPECT_EQ(monitor::VersionText({QStringLiteral("1.0.0.0"), QDate(2026, 3, 5)},
                                   QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Версия 1.0.0.0 сборка 05/03/26"));
    // An empty version gives a fixed text, whatever the date.
    EXPECT_EQ(monitor::VersionText({QString(), QDate(2026, 12, 13)}, russian),
              QStringLiteral("Версия неизвестна"));

    // Arguments: window title, program name, parent and build info. The box is made here without
    // the form.
    monitor::TAboutBox unknown(QStringLiteral("About"), QStringLiteral("Квадрол"), nullptr,
                               {QString(), QDate(2026, 1, 1)});
    EXPECT_EQ(unknown.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(unknown.Label_Ver->text(), QStringLiteral("Версия неизвестна"));
    // The e-mail label keeps its prefix even with no address after it.
    EXPECT_EQ(unknown.Label6->text(), QStringLiteral("E-Mail: "));
    EXPECT_FALSE(unknown.Label5->text().isEmpty());
    // A lower bound on the box's size.
    EXPECT_GE(unknown.width(), 374);
    EXPECT_GE(unknown.height(), 167);
}

TEST_F(HourlyCommands, TickerSettingsAreMadeButNeverShown) {
    Start();
    // The ticker dialog is created along with the other dialogs, though its menu item is hidden.
    ASSERT_NE(f_runnig_row, nullptr);
    EXPECT_EQ(f_runnig_row->windowTitle(), QStringLiteral("Настройки бегущей строки"));
    QFont chosen(QStringLiteral("Serif"), 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    // Answers the font dialog that SpeedButton1 opens.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    // The chosen point size reaches the size field as text.
    f_runnig_row->SpeedButton1->click();
    EXPECT_EQ(f_runnig_row->e_size->text(), QStringLiteral("14"));
    EXPECT_FALSE(f_runnig_row->e_font->text().isEmpty());
    // The styles a font dialog offers depend on the fonts installed: the
    // chosen font shown directly.
    f_runnig_row->ShowFont(chosen, Qt::darkRed);
    // ShowFont fills the family and style fields, and applies the font and colour to the sample.
    EXPECT_EQ(f_runnig_row->e_font->text(), chosen.family());
    // Bold and italic together give one combined style word.
    EXPECT_EQ(f_runnig_row->e_style->text(), QStringLiteral("Жирный курсив"));
    EXPECT_TRUE(f_runnig_row->Label4->font().bold());
    EXPECT_TRUE(f_runnig_row->e_style->font().italic());
    EXPECT_EQ(f_runnig_row->Panel2->palette().color(QPalette::Window), QColor(Qt::darkRed));
    QFont plain;
    plain.setBold(true);
    // StyleWord depends only on bold and italic. Plain text gets its own word.
    EXPECT_EQ(Tf_runnig_row::StyleWord(plain), QStringLiteral("Жирный"));
    plain.setBold(false);
    EXPECT_EQ(Tf_runnig_row::StyleWord(plain), QStringLiteral("Обычный"));
    plain.setItalic(true);
    EXPECT_EQ(Tf_runnig_row::StyleWord(plain), QStringLiteral("Курсив"));
    // OK stores nothing anywhere.
    f_runnig_row->e_interval->setText(QStringLiteral("abc"));
    // An interval that is no number. OK still closes the dialog without any message.
    f_runnig_row->show();
    f_runnig_row->btn_ok->click();
    EXPECT_FALSE(f_runnig_row->isVisible());
    EXPECT_TRUE(messages.messages().empty());
}

}  // namespace
