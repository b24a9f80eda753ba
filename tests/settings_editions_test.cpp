/*
 * Checks the hourly and interval settings stores against one table of rows. The checks cover the
 * defaults a fresh profile gets, values that come back after saving, the order values are read in,
 * and the default, read and save orders each store is built with. Rows() gives each value its
 * default and the variable it loads into, and the tests compare these with the registry key of the
 * edition. The SettingsOfBothEditions fixture clears both stores and points the program folder
 * into a sandbox around each test, so every test starts from an empty profile. Other tests build
 * stores from changed order lists and expect each change to be refused with an error naming the
 * value.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <variant>
#include <vector>

#include "common/core/settings_table.h"
#include "hourly/core/u_config.h"
#include "interval/core/u_config.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "test_support_core.h"

using namespace testing_support;
using platform::Registry;

namespace {

// The settings store of one edition, as its program calls it.
struct Edition {
    const char* name;
    // Bound to the edition's key constant; every registry read in these tests opens the key
    // through it.
    const QString& key;
    // Fills the edition's global variables from its key, writing the defaults of missing values
    // first.
    void (*load)();
    void (*save)();
    // Empties the edition's store; the fixture calls it before and after each test.
    void (*clear)();
};

const Edition kHourly{"hourly", hourly::kSettingsKey, hourly::LoadSettings, hourly::SaveSettings,
                      hourly::ClearSettings};
const Edition kInterval{"interval", interval::kSettingsKey, interval::LoadSettings,
                        interval::SaveSettings, interval::ClearSettings};

using Value = std::variant<std::monostate, bool, int, QString>;
using Variable = std::variant<std::monostate, bool*, int*, QString*>;

// One value of an edition's key: the default a fresh profile gets (none: not
// written at start) and the variable it is read into (none: default only).
struct Row {
    const Edition* edition;
    const char* name;
    // monostate means the store writes no default at start, so a fresh key must not hold the
    // value.
    Value byDefault;
    // monostate means the value is default-only: it is never read into a variable or saved.
    Variable variable;
};

constexpr std::monostate kNone{};

// Hourly rows come first, then interval rows. EveryStoredSettingComesBackAfterSaving pairs values
// with rows by index across two calls, so the order must not change between calls.
std::vector<Row> Rows() {
    using namespace hourly;
    const Edition* h = &kHourly;
    // Hourly has 37 rows, and Limits_RD_Directory alone lacks a default, so a fresh hourly key
    // holds 36 values.
    std::vector<Row> rows = {
        {h, "AutoRefresh", false, &AutoRefresh},
        {h, "Stairs", false, &Stairs},
        {h, "Marks", false, &Marks},
        {h, "DrawTemperature", false, &DrawTemperature},
        {h, "DrawFullHour", false, &DrawFullHour},
        {h, "DrawTitle", false, &DrawTitle},
        {h, "DrawWithLoss", false, kNone},
        {h, "DrawLastHour", false, &DrawLastHour},
        {h, "SlideShow", false, &SlideShow},
        {h, "OneFileLimit", false, &OneFileLimit},
        {h, "ShowRD", true, &ShowRD},
        {h, "FullLegendName", false, &FullLegendName},
        {h, "ShowCorridor", true, &ShowCorridor},
        {h, "ShowCorridorInLegend", true, &ShowCorridorInLegend},
        {h, "LimitsDirectory", QString(), &LimitsDirectory},
        {h, "TemperatureDirectory", QString(), &TemperatureDirectory},
        {h, "TempColumnNumber", 1, &TempColumnNumber},
        {h, "TempRowNumber", 1, &TempRowNumber},
        {h, "LimitColumnNumber", 1, &LimitColumnNumber},
        {h, "LimitRowNumber", 1, &LimitRowNumber},
        {h, "Limit_RD_ColumnNumber", 1, &Limit_RD_ColumnNumber},
        {h, "Limit_RD_RowNumber", 1, &Limit_RD_RowNumber},
        {h, "Dimention", 1, &Dimention},
        {h, "Percent", 2, kNone},
        {h, "RefreshTime", 3, &RefreshTime},
        {h, "SlideShowTime", 10, &SlideShowTime},
        {h, "PanelRefreshInterval", 1, kNone},
        {h, "ColorFact", 0x008000, &ColorFact},
        {h, "ColorPPP", 0x0000FF, &ColorPPP},
        {h, "ColorRD", 0xFF00FF, &ColorRD},
        {h, "ColorCor", 0xFF0000, &ColorCor},
        {h, "ColorPerebor", 0x0000FF, &ColorPerebor},
        {h, "ColorHalfPerebor", 0xFF0000, &ColorHalfPerebor},
        {h, "ColorHalfHour", 0xFF0000, &ColorHalfHour},
        {h, "ColorIncomplete", 0x8080FF, &ColorIncomplete},
        {h, "ColorTemperature", 0xFF0000, &ColorTemperature},
        {h, "Limits_RD_Directory", kNone, &Limits_RD_Directory},
    };
    using namespace interval;
    // Both namespaces are now in scope, so names the two editions share are written with
    // interval:: to avoid ambiguity.
    const Edition* i = &kInterval;
    // Interval has 45 rows. Limits_RD_Directory and ColorTemperature have no default, which leaves
    // 43 in a fresh key. ColorTemperature has neither default nor variable, so its row only checks
    // that the name never appears in the interval key.
    for (const Row& r : std::initializer_list<Row>{
             {i, "AutoRefresh", false, &interval::AutoRefresh},
             {i, "Stairs", false, &interval::Stairs},
             {i, "Marks", false, &interval::Marks},
             {i, "Stairs_avg", false, &Stairs_avg},
             {i, "Marks_avg", false, &Marks_avg},
             {i, "DrawTemperature", false, &interval::DrawTemperature},
             {i, "DrawFullHour", false, &interval::DrawFullHour},
             {i, "DrawTitle", false, &interval::DrawTitle},
             {i, "DrawWithLoss", false, kNone},
             {i, "DrawLastHour", true, &interval::DrawLastHour},
             {i, "SlideShow", false, &interval::SlideShow},
             {i, "OneFileLimit", false, &interval::OneFileLimit},
             {i, "ShowRD", true, &interval::ShowRD},
             {i, "FullLegendName", false, &interval::FullLegendName},
             {i, "ShowCorridor", true, &interval::ShowCorridor},
             {i, "ShowCorridorInLegend", true, &interval::ShowCorridorInLegend},
             {i, "LimitsDirectory", QString(), &interval::LimitsDirectory},
             {i, "TemperatureDirectory", QString(), kNone},
             {i, "TempColumnNumber", 1, kNone},
             {i, "TempRowNumber", 1, kNone},
             {i, "LimitColumnNumber", 1, &interval::LimitColumnNumber},
             {i, "LimitRowNumber", 1, &interval::LimitRowNumber},
             {i, "Limit_RD_ColumnNumber", 1, &interval::Limit_RD_ColumnNumber},
             {i, "Limit_RD_RowNumber", 1, &interval::Limit_RD_RowNumber},
             {i, "Dimention", 1, &interval::Dimention},
             {i, "Percent", 2, kNone},
             {i, "RefreshTime", 5, &interval::RefreshTime},  // seconds in this edition
             {i, "SlideShowTime", 10, &interval::SlideShowTime},
             {i, "PanelRefreshInterval", 1, kNone},
             {i, "ColorFact", 0x008000, &interval::ColorFact},
             {i, "ColorPPP", 0x0000FF, &interval::ColorPPP},
             {i, "ColorRD", 0xFF00FF, &interval::ColorRD},
             {i, "ColorCor", 0xFF0000, &interval::ColorCor},
             {i, "ColorPerebor", 0x0000FF, &interval::ColorPerebor},
             {i, "ColorHalfPerebor", 0xFF0000, &interval::ColorHalfPerebor},
             {i, "ColorHalfHour", 0xFF0000, kNone},
             {i, "ColorIncomplete", 0x8080FF, &interval::ColorIncomplete},
             {i, "ColorAVG", 0x00FF00, &ColorAVG},
             {i, "TypeInterval", 0, &TypeInterval},
             {i, "DimFact", 0, &DimFact},
             {i, "DimPrognoz", 0, &DimPrognoz},
             {i, "DimAVG", 0, &DimAvg},
             {i, "UseSound", true, &UseSound},
             {i, "Limits_RD_Directory", kNone, &interval::Limits_RD_Directory},
             {i, "ColorTemperature", kNone, kNone},
         }) {
        rows.push_back(r);
    }
    return rows;
}

// The three orders of each store, as the stores took them before they were
// built from one description: the missing defaults, the reading and the
// saving, each under the value names it uses.
struct StoreOrders {
    // Points to the edition whose key and functions the orders belong to.
    const Edition* edition;
    // Returns the built store; its lists are compared with the three below and reused to build
    // changed stores.
    const settings::Store& (*table)();
    // Names whose defaults are written into a fresh key, in order; default-only values are
    // included.
    QStringList defaults;
    // Names read into variables, in order; values that have only a default are absent.
    QStringList read;
    QStringList save;
};

const std::vector<StoreOrders>& Orders() {
    // Hourly reads and saves the same 34 names. These are its 37 rows without the three
    // default-only ones (DrawWithLoss, Percent, PanelRefreshInterval), and Limits_RD_Directory
    // comes last.
    static const QStringList hourlyReadAndSave = {"AutoRefresh",
                                                  "Stairs",
                                                  "Marks",
                                                  "DrawTemperature",
                                                  "DrawFullHour",
                                                  "DrawTitle",
                                                  "DrawLastHour",
                                                  "SlideShow",
                                                  "OneFileLimit",
                                                  "ShowRD",
                                                  "FullLegendName",
                                                  "ShowCorridor",
                                                  "ShowCorridorInLegend",
                                                  "LimitsDirectory",
                                                  "TemperatureDirectory",
                                                  "TempColumnNumber",
                                                  "TempRowNumber",
                                                  "LimitColumnNumber",
                                                  "LimitRowNumber",
                                                  "Limit_RD_ColumnNumber",
                                                  "Limit_RD_RowNumber",
                                                  "Dimention",
                                                  "RefreshTime",
                                                  "SlideShowTime",
                                                  "ColorFact",
                                                  "ColorPPP",
                                                  "ColorRD",
                                                  "ColorCor",
                                                  "ColorPerebor",
                                                  "ColorHalfPerebor",
                                                  "ColorHalfHour",
                                                  "ColorIncomplete",
                                                  "ColorTemperature",
                                                  "Limits_RD_Directory"};
    // Interval reads and saves 37 names in two orders of their own, both unlike its default order.
    // Both spell the average's decimals "DimAvg" where the defaults spell "DimAVG"; the store
    // treats these as one name.
    static const std::vector<StoreOrders> orders = {
        {&kHourly,
         hourly::SettingsStore,
         {"AutoRefresh",
          "Stairs",
          "Marks",
          "DrawTemperature",
          "DrawFullHour",
          "DrawTitle",
          "DrawWithLoss",
          "DrawLastHour",
          "SlideShow",
          "OneFileLimit",
          "ShowRD",
          "FullLegendName",
          "ShowCorridor",
          "ShowCorridorInLegend",
          "LimitsDirectory",
          "TemperatureDirectory",
          "TempColumnNumber",
          "TempRowNumber",
          "LimitColumnNumber",
          "LimitRowNumber",
          "Limit_RD_ColumnNumber",
          "Limit_RD_RowNumber",
          "Dimention",
          "Percent",
          "RefreshTime",
          "SlideShowTime",
          "PanelRefreshInterval",
          "ColorFact",
          "ColorPPP",
          "ColorRD",
          "ColorCor",
          "ColorPerebor",
          "ColorHalfPerebor",
          "ColorHalfHour",
          "ColorIncomplete",
          "ColorTemperature"},
         hourlyReadAndSave,
         hourlyReadAndSave},
        {&kInterval,
         interval::SettingsStore,
         {"AutoRefresh",
          "Stairs",
          "Marks",
          "Stairs_avg",
          "Marks_avg",
          "DrawTemperature",
          "DrawFullHour",
          "DrawTitle",
          "DrawWithLoss",
          "DrawLastHour",
          "SlideShow",
          "OneFileLimit",
          "ShowRD",
          "FullLegendName",
          "ShowCorridor",
          "ShowCorridorInLegend",
          "LimitsDirectory",
          "TemperatureDirectory",
          "TempColumnNumber",
          "TempRowNumber",
          "LimitColumnNumber",
          "LimitRowNumber",
          "Limit_RD_ColumnNumber",
          "Limit_RD_RowNumber",
          "Dimention",
          "Percent",
          "RefreshTime",
          "SlideShowTime",
          "PanelRefreshInterval",
          "ColorFact",
          "ColorPPP",
          "ColorRD",
          "ColorCor",
          "ColorPerebor",
          "ColorHalfPerebor",
          "ColorHalfHour",
          "ColorIncomplete",
          "ColorAVG",
          "TypeInterval",
          "DimFact",
          "DimPrognoz",
          "DimAVG",
          "UseSound"},
         {"AutoRefresh",
          "Stairs",
          "Marks",
          "Stairs_avg",
          "Marks_avg",
          "DrawTemperature",
          "DrawFullHour",
          "DrawTitle",
          "DrawLastHour",
          "LimitsDirectory",
          "Limits_RD_Directory",
          "LimitColumnNumber",
          "LimitRowNumber",
          "Limit_RD_ColumnNumber",
          "Limit_RD_RowNumber",
          "Dimention",
          "RefreshTime",
          "SlideShowTime",
          "SlideShow",
          "OneFileLimit",
          "ShowRD",
          "FullLegendName",
          "ShowCorridorInLegend",
          "ShowCorridor",
          "ColorFact",
          "ColorPPP",
          "ColorRD",
          "ColorCor",
          "ColorPerebor",
          "ColorHalfPerebor",
          "ColorAVG",
          "ColorIncomplete",
          "TypeInterval",
          "DimFact",
          "DimPrognoz",
          "DimAvg",
          "UseSound"},
         {"AutoRefresh",
          "Stairs",
          "Marks",
          "Stairs_avg",
          "Marks_avg",
          "DrawTemperature",
          "DrawFullHour",
          "DrawTitle",
          "DrawLastHour",
          "LimitsDirectory",
          "Limits_RD_Directory",
          "LimitColumnNumber",
          "LimitRowNumber",
          "Limit_RD_ColumnNumber",
          "Limit_RD_RowNumber",
          "Dimention",
          "ColorFact",
          "ColorPPP",
          "ColorRD",
          "ColorAVG",
          "ColorCor",
          "ColorPerebor",
          "ColorHalfPerebor",
          "ColorIncomplete",
          "RefreshTime",
          "SlideShow",
          "SlideShowTime",
          "ShowRD",
          "OneFileLimit",
          "FullLegendName",
          "ShowCorridor",
          "ShowCorridorInLegend",
          "TypeInterval",
          "DimFact",
          "DimPrognoz",
          "DimAvg",
          "UseSound"}},
    };
    return orders;
}

QString NameOf(const Row& r) {
    // Row names are plain ASCII literals, so Latin-1 conversion keeps them unchanged.
    return QString::fromLatin1(r.name);
}

std::string Where(const Row& r) {
    // Label for failure messages, for example "interval DimAVG".
    return std::string(r.edition->name) + " " + r.name;
}

class SettingsOfBothEditions : public ::testing::Test {
  protected:
    // Clearing before the sandbox folder is set leaves nothing from an earlier test in the
    // profile.
    void SetUp() override {
        ClearBoth();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
    }
    void TearDown() override {
        ClearBoth();
        // An empty folder undoes the sandbox path for code run after the fixture.
        platform::SetProgramFolder(QString());
    }
    static void ClearBoth() {
        kHourly.clear();
        kInterval.clear();
    }
    // Lists the value names currently under the edition's key; the tests count them and check
    // their letter case.
    static QStringList StoredNames(const Edition& e) {
        Registry reg;
        reg.OpenKey(e.key, true);
        return reg.ValueNames();
    }
    // Temporary folders of the test; "prog" under it serves as the program folder.
    Sandbox box;
};

TEST_F(SettingsOfBothEditions, FreshProfileGetsEveryDefault) {
    // Loading into an empty profile writes every default before reading.
    kHourly.load();
    kInterval.load();
    const QString folder = platform::ProgramFolder();
    // The program folder carries a trailing separator of either kind; folder variables are later
    // compared with this exact text.
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')));
    for (const Row& r : Rows()) {
        Registry reg;
        // The key must exist after loading, because each edition writes defaults into it.
        ASSERT_TRUE(reg.OpenKey(r.edition->key, false));
        const QString name = NameOf(r);
        if (std::holds_alternative<std::monostate>(r.byDefault)) {
            EXPECT_FALSE(reg.ValueExists(name)) << Where(r);
        } else {
            ASSERT_TRUE(reg.ValueExists(name)) << Where(r);
            // The stored default keeps its letter case.
            EXPECT_TRUE(reg.ValueNames().contains(name)) << Where(r);
        }
        // Booleans are stored as integers, so a false default must read back as 0 and a true one
        // as 1.
        if (const bool* b = std::get_if<bool>(&r.byDefault)) {
            EXPECT_EQ(reg.ReadInteger(name), *b ? 1 : 0) << Where(r);
        } else if (const int* i = std::get_if<int>(&r.byDefault)) {
            EXPECT_EQ(reg.ReadInteger(name), *i) << Where(r);
        } else if (const QString* t = std::get_if<QString>(&r.byDefault)) {
            // The registry keeps the empty folder until the next save.
            EXPECT_EQ(reg.ReadString(name), *t) << Where(r);
        }
        // std::get throws if a row pairs a variable with a default of another kind, so each row
        // must keep the two kinds matched.
        if (bool* const* b = std::get_if<bool*>(&r.variable)) {
            EXPECT_EQ(**b, std::get<bool>(r.byDefault)) << Where(r);
        } else if (int* const* i = std::get_if<int*>(&r.variable)) {
            EXPECT_EQ(**i, std::get<int>(r.byDefault)) << Where(r);
        } else if (QString* const* t = std::get_if<QString*>(&r.variable)) {
            // Every text setting is a folder: empty means the program's one.
            EXPECT_EQ(**t, folder) << Where(r);
        }
    }
    // 36 is the hourly row count of 37 less Limits_RD_Directory. 43 is the interval count of 45
    // less Limits_RD_Directory and ColorTemperature.
    EXPECT_EQ(StoredNames(kHourly).size(), 36);
    EXPECT_EQ(StoredNames(kInterval).size(), 43);
    // No connection value was written, so the database path loads empty in both editions.
    EXPECT_EQ(hourly::DbPath, QString());
    EXPECT_EQ(interval::DbPath, QString());

    // Saving writes the folder variables, which now hold the program folder, over the empty
    // defaults.
    kHourly.save();
    kInterval.save();
    for (const Row& r : Rows()) {
        if (std::holds_alternative<QString*>(r.variable)) {
            Registry reg;
            reg.OpenKey(r.edition->key, false);
            EXPECT_EQ(reg.ReadString(NameOf(r)), folder) << Where(r);
        }
    }
    // Saving adds Limits_RD_Directory to each key, because it is the one saved name without a
    // default: 36 becomes 37 and 43 becomes 44.
    EXPECT_EQ(StoredNames(kHourly).size(), 37);
    const QStringList interval = StoredNames(kInterval);
    EXPECT_EQ(interval.size(), 44);
    // The decimals of the average stay one value, in the letter case of its
    // default.
    EXPECT_TRUE(interval.contains(QStringLiteral("DimAVG")));
    EXPECT_FALSE(interval.contains(QStringLiteral("DimAvg")));
}

// A value each kind of variable takes after its default.
void Change(const Variable& variable) {
    // A Boolean flips, a number grows by 7 and a text gets "/data/" in front, so every stored
    // value differs from what loading gave.
    if (bool* const* b = std::get_if<bool*>(&variable)) {
        **b = !**b;
    } else if (int* const* i = std::get_if<int*>(&variable)) {
        **i += 7;
    } else if (QString* const* t = std::get_if<QString*>(&variable)) {
        **t = QStringLiteral("/data/") + **t;
    }
}

// Default-only rows give monostate, so they compare equal to themselves in the round trip.
Value ValueOf(const Variable& variable) {
    if (bool* const* b = std::get_if<bool*>(&variable)) {
        return **b;
    }
    if (int* const* i = std::get_if<int*>(&variable)) {
        return **i;
    }
    if (QString* const* t = std::get_if<QString*>(&variable)) {
        return **t;
    }
    return kNone;
}

TEST_F(SettingsOfBothEditions, EveryStoredSettingComesBackAfterSaving) {
    kHourly.load();
    kInterval.load();
    std::vector<Value> saved;
    // Changed values are recorded in Rows() order, so they can be matched by index after the
    // reload.
    for (const Row& r : Rows()) {
        Change(r.variable);
        saved.push_back(ValueOf(r.variable));
    }
    kHourly.save();
    kInterval.save();
    // The values are expected back after ClearBoth, so it must leave the stored key in place; the
    // reload has to supply them from the key.
    ClearBoth();
    kHourly.load();
    kInterval.load();
    const std::vector<Row> rows = Rows();
    // rows comes from a fresh Rows() call, so index n names the same value as saved[n].
    for (size_t n = 0; n < rows.size(); ++n) {
        EXPECT_EQ(ValueOf(rows[n].variable), saved[n]) << Where(rows[n]);
    }
    // The default-only values keep their defaults.
    for (const Row& r : rows) {
        // Saving skips values without a variable, so an int default-only value such as hourly
        // Percent still reads 2.
        if (std::holds_alternative<std::monostate>(r.variable) &&
            std::holds_alternative<int>(r.byDefault)) {
            Registry reg;
            reg.OpenKey(r.edition->key, false);
            EXPECT_EQ(reg.ReadInteger(NameOf(r)), std::get<int>(r.byDefault)) << Where(r);
        }
    }
}

// The values of an edition's rows that hold text: a number reads as text
// too, so they cannot be made unreadable.
QStringList TextValues(const Edition* edition) {
    QStringList texts;
    for (const Row& r : Rows()) {
        // Interval TemperatureDirectory counts as text through its default even though it has no
        // variable.
        if (r.edition == edition && (std::holds_alternative<QString>(r.byDefault) ||
                                     std::holds_alternative<QString*>(r.variable))) {
            texts << NameOf(r);
        }
    }
    return texts;
}

// A value of the wrong kind stops the start at the first value read: with
// every number and Boolean unreadable, the errors name them in read order.
TEST_F(SettingsOfBothEditions, ValuesAreReadInTheirOrder) {
    // Each edition is checked on its own key: its defaults are written, then every number and
    // Boolean in its read order is replaced by a text that cannot be read as a number.
    for (const StoreOrders& o : Orders()) {
        const Edition* edition = o.edition;
        QStringList order = o.read;
        for (const QString& text : TextValues(edition)) {
            // Text values would read fine even with the written text, so they are dropped from the
            // order the errors are expected in.
            order.removeAll(text);
        }
        // This first load writes the defaults, so each value exists before it is overwritten.
        edition->load();
        {
            Registry reg;
            reg.OpenKey(edition->key, false);
            for (const QString& name : order) {
                reg.WriteString(name, QStringLiteral("неясно"));
            }
        }
        QStringList read;
        // Each failing load names one value. That value is made readable and the load is tried
        // again, so the errors come out in read order: hourly first names AutoRefresh, then
        // Stairs. The guard allows order.size()+1 tries, one more than the values spoiled, so the
        // final try can succeed and end the loop.
        for (int guard = 0; guard <= order.size(); ++guard) {
            try {
                edition->load();
                break;
            } catch (const platform::RegistryError& e) {
                // The error quotes the value's name in « and », as the wrong-kind message in
                // settings_store_test shows; the text between the first pair is taken.
                const QString name = e.text().section(QChar(u'«'), 1, 1).section(QChar(u'»'), 0, 0);
                read << name;
                Registry reg;
                reg.OpenKey(edition->key, false);
                // 1 can be read both as an int and as a Boolean, so the next load gets past this
                // value.
                reg.WriteInteger(name, 1);
            }
        }
        // The errors name a value as the file writes it ("DimAVG", read as
        // "DimAvg"): names are not case-sensitive.
        EXPECT_EQ(read.join(QLatin1Char(' ')).toLower(), order.join(QLatin1Char(' ')).toLower())
            << edition->name;
    }
}

// The description gives each store the orders it had.
TEST(SettingsOrders, EachEditionKeepsItsOrders) {
    using settings::Step;
    for (const StoreOrders& o : Orders()) {
        // The table is built once per edition; each of its three step orders must equal the listed
        // one exactly, letter case included.
        const settings::Store& table = o.table();
        EXPECT_EQ(settings::NamesInOrder(table, Step::Defaults), o.defaults) << o.edition->name;
        EXPECT_EQ(settings::NamesInOrder(table, Step::Read), o.read) << o.edition->name;
        EXPECT_EQ(settings::NamesInOrder(table, Step::Save), o.save) << o.edition->name;
    }
}

// The orders of a store as lists a case can change.
struct ChangeableOrders {
    // Copies the six order lists of a store into vectors, so a case can push, remove or rename
    // names before a store is built from them.
    explicit ChangeableOrders(const settings::Orders& o)
        : defaults(o.defaults.begin(), o.defaults.end()),
          read(o.read.begin(), o.read.end()),
          readAfterFolders(o.readAfterFolders.begin(), o.readAfterFolders.end()),
          save(o.save.begin(), o.save.end()),
          edited(o.edited.begin(), o.edited.end()),
          notInDialogs(o.notInDialogs.begin(), o.notInDialogs.end()) {}
    settings::Orders Orders() const {
        return {defaults, read, readAfterFolders, save, edited, notInDialogs};
    }
    // Names are pointers to string literals, so lookups must compare their text and not the
    // pointers.
    std::vector<const char*> defaults, read, readAfterFolders, save, edited, notInDialogs;
};

void Remove(std::vector<const char*>& names, const char* name) {
    // Drops every entry whose text matches exactly; letter case counts here.
    std::erase_if(names, [name](const char* n) { return qstrcmp(n, name) == 0; });
}

void Rename(std::vector<const char*>& names, const char* from, const char* to) {
    // Replaces every exact text match with `to`.
    std::replace_if(
        names.begin(), names.end(), [from](const char* n) { return qstrcmp(n, from) == 0; }, to);
}

// The error a store of `rows` and `orders` refuses to be built with; empty
// when it is built.
QString FaultOf(const settings::Store& store, const settings::Orders& orders) {
    try {
        // Builds a throwaway store with the real key and rows but the given orders; only its
        // exception matters.
        settings::Store(store.Key(), store.Rows(), orders);
    } catch (const platform::Error& e) {
        return e.text();
    }
    return QString();
}

// Every order is checked against the rows of the table when the store is
// built: what an order names, and what it leaves out, is refused by name.
TEST(SettingsOrders, AnOrderThatDoesNotFitTheRowsIsRefusedByName) {
    struct Case {
        const char* what;
        void (*change)(ChangeableOrders&);
        const char* fault;
    };
    // Every case changes one list and expects the error to contain its text. The same cases run on
    // both editions, so each name used plays the same part in both tables: Percent is
    // default-only, Limits_RD_Directory has no default, and SlideShow has no control.
    const Case cases[] = {
        {"a misspelt name", [](ChangeableOrders& o) { Rename(o.defaults, "ShowRD", "ShowDR"); },
         "defaults: ShowDR is no setting"},
        {"a value whose default is not written",
         [](ChangeableOrders& o) { Remove(o.defaults, "Percent"); },
         "defaults: Percent is missing"},
        {"a value without default among the defaults",
         [](ChangeableOrders& o) { o.defaults.push_back("Limits_RD_Directory"); },
         "defaults: Limits_RD_Directory has no default"},
        {"a name twice", [](ChangeableOrders& o) { o.read.push_back("Marks"); },
         "read: Marks stands twice"},
        {"a name twice in another letter case",
         [](ChangeableOrders& o) { o.save.push_back("marks"); }, "save: marks stands twice"},
        {"a name read before and after the folders",
         [](ChangeableOrders& o) { o.readAfterFolders.push_back("AutoRefresh"); },
         "read: AutoRefresh stands twice"},
        {"a variable that is not read",
         [](ChangeableOrders& o) { Remove(o.read, "SlideShowTime"); },
         "read: SlideShowTime is missing"},
        {"a variable that is not saved", [](ChangeableOrders& o) { Remove(o.save, "Dimention"); },
         "save: Dimention is missing"},
        {"a default-only value saved",
         [](ChangeableOrders& o) { o.save.push_back("PanelRefreshInterval"); },
         "save: PanelRefreshInterval has no variable"},
        {"a value without a control edited",
         [](ChangeableOrders& o) { o.edited.push_back("SlideShow"); },
         "edited: SlideShow has no control"},
        {"a control that no dialog edits", [](ChangeableOrders& o) { Remove(o.edited, "ShowRD"); },
         "ShowRD is to be either edited or left out of the dialogs"},
        {"a control edited and left out",
         [](ChangeableOrders& o) { o.notInDialogs.push_back("ColorFact"); },
         "ColorFact is to be either edited or left out of the dialogs"},
    };
    for (const StoreOrders& edition : Orders()) {
        const settings::Store& store = edition.table();
        const ChangeableOrders unchanged(store.OrderLists());
        // The unchanged orders must build, so any error in a case comes from that case's change.
        EXPECT_EQ(FaultOf(store, unchanged.Orders()), QString()) << edition.edition->name;
        for (const Case& c : cases) {
            // A fresh copy per case keeps changes from adding up.
            ChangeableOrders changed = unchanged;
            c.change(changed);
            const QString fault = FaultOf(store, changed.Orders());
            // The error only has to contain the expected part, so the message may carry more text
            // around it.
            EXPECT_TRUE(fault.contains(QString::fromLatin1(c.fault)))
                << edition.edition->name << ", " << c.what << ": " << fault.toStdString();
        }
    }
}

// The interval edition reads its interval type, decimals and sound only
// after the empty folders got the program folder; the hourly monitor fills
// them after reading everything. A value that cannot be read stops the load
// where it stands, so the folders show which side of that point it is on.
TEST_F(SettingsOfBothEditions, FoldersGetTheProgramFolderAfterTheReadingBeforeThem) {
    struct Case {
        const Edition* edition;
        const char* unreadable;
        QString* folder;
        bool filled;
    };
    // Hourly fills folders after its last read, so a bad ColorTemperature leaves LimitsDirectory
    // empty. Interval fills them after ColorIncomplete and before TypeInterval and UseSound, so
    // only the last two find their folder filled.
    const Case cases[] = {
        {&kHourly, "ColorTemperature", &hourly::LimitsDirectory, false},
        {&kInterval, "ColorIncomplete", &interval::LimitsDirectory, false},
        {&kInterval, "TypeInterval", &interval::LimitsDirectory, true},
        {&kInterval, "UseSound", &interval::Limits_RD_Directory, true},
    };
    for (const Case& c : cases) {
        // Loading first creates the key and its defaults, so only the value spoiled next is
        // unreadable.
        c.edition->load();
        {
            Registry reg;
            reg.OpenKey(c.edition->key, false);
            reg.WriteString(QString::fromLatin1(c.unreadable), QStringLiteral("неясно"));
        }
        // The expected empty folder relies on ClearBoth emptying the folder variable before the
        // failing load.
        ClearBoth();
        EXPECT_THROW(c.edition->load(), platform::RegistryError) << c.unreadable;
        EXPECT_EQ(*c.folder, c.filled ? platform::ProgramFolder() : QString()) << c.unreadable;
        Registry reg;
        reg.OpenKey(c.edition->key, false);
        // Deleting the spoiled value lets the next case's load write its default back instead of
        // failing, which matters because two interval cases follow each other.
        reg.DeleteValue(QString::fromLatin1(c.unreadable));
    }
}

}  // namespace
