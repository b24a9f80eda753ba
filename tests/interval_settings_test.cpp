/*
 * Checks how the interval monitor's settings are loaded from and saved to its own settings key.
 * LoadSettings fills the global setting variables, SaveSettings writes the stored ones back, and
 * ClearSettings resets them, so a save, a clear and a load show what survived. The fixture points
 * the program folder into a sandbox and afterwards clears both the interval and the hourly
 * settings, since one test loads the hourly ones too.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/core/connection_settings.h"
#include "hourly/core/u_config.h"
#include "interval/core/u_config.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "test_support_core.h"

using namespace testing_support;
using namespace interval;
using platform::Registry;

namespace {

class IntervalSettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearSettings();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
    }
    void TearDown() override {
        ClearSettings();
        // One test loads the hourly settings, and clearing them here keeps their values out of
        // later tests.
        hourly::ClearSettings();
        platform::SetProgramFolder(QString());
    }
    // Lists the value names stored under the interval settings key.
    QStringList StoredNames() {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        return reg.ValueNames();
    }
    Sandbox box;
};

// Whatever letter case the stored name has, it is read as DimAvg and saved back under that same
// name. 44 names after the save shows that no second entry in another casing was added.
TEST_F(IntervalSettingsStore, DecimalsOfTheAverageAreOneValueInAnyLetterCase) {
    for (const char* stored : {"DimAvg", "dimavg", "DIMAVG"}) {
        {
            Registry reg;
            reg.OpenKey(kSettingsKey, true);
            // Empties the key so that only the one spelling is present when LoadSettings runs.
            for (const QString& name : reg.ValueNames()) {
                reg.DeleteValue(name);
            }
            reg.WriteInteger(QString::fromLatin1(stored), 4);
        }
        LoadSettings();
        EXPECT_EQ(DimAvg, 4) << stored;
        DimAvg = 6;
        SaveSettings();
        Registry reg;
        reg.OpenKey(kSettingsKey, false);
        EXPECT_EQ(reg.ValueNames().size(), 44) << stored;
        EXPECT_TRUE(reg.ValueNames().contains(QString::fromLatin1(stored)));
        EXPECT_EQ(reg.ReadInteger(QString::fromLatin1(stored)), 6);
    }
}

// The hourly monitor's RefreshTime and AutoRefresh must not be taken as the interval monitor's, so
// the defaults 5 and false stay, while the database path comes from the shared connection key.
// Saving must not put TypeInterval into the hourly key, and the hourly monitor still reads 42.
TEST_F(IntervalSettingsStore, KeepsItsOwnValuesApartFromTheHourlyMonitor) {
    {
        Registry reg;
        reg.OpenKey(hourly::kSettingsKey, true);
        reg.WriteInteger(QStringLiteral("RefreshTime"), 42);
        reg.WriteBool(QStringLiteral("AutoRefresh"), true);
        Registry connection;
        connection.OpenKey(conn::kKey, true);
        connection.WriteString(conn::kDbPathKorvane, QStringLiteral("/data/ref.db"));
    }
    LoadSettings();
    EXPECT_EQ(RefreshTime, 5);
    EXPECT_FALSE(AutoRefresh);
    EXPECT_EQ(DbPath, QStringLiteral("/data/ref.db"));
    TypeInterval = 1;
    RefreshTime = 20;
    SaveSettings();
    hourly::LoadSettings();
    EXPECT_EQ(hourly::RefreshTime, 42);
    Registry reg;
    reg.OpenKey(hourly::kSettingsKey, false);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("TypeInterval")));

    // A clear and a fresh load prove the two saved values came back from the interval key.
    ClearSettings();
    LoadSettings();
    EXPECT_EQ(TypeInterval, 1);
    EXPECT_EQ(RefreshTime, 20);
}

// WithBypass and SoundFileName are set but not stored, so after a clear and a load they are back
// at false and empty. DbPath is not stored either.
TEST_F(IntervalSettingsStore, SavedValuesComeBackAndTheUnstoredOnesAreNotWritten) {
    LoadSettings();
    Stairs_avg = true;
    Marks_avg = true;
    ColorAVG = 0x123456;
    DimFact = 3;
    DimPrognoz = 2;
    UseSound = false;
    WithBypass = true;
    SoundFileName = QStringLiteral("Perebor.wav");
    SaveSettings();
    ClearSettings();
    LoadSettings();
    EXPECT_TRUE(Stairs_avg);
    EXPECT_TRUE(Marks_avg);
    EXPECT_EQ(ColorAVG, 0x123456);
    EXPECT_EQ(DimFact, 3);
    EXPECT_EQ(DimPrognoz, 2);
    EXPECT_FALSE(UseSound);
    EXPECT_FALSE(WithBypass);
    EXPECT_TRUE(SoundFileName.isEmpty());
    for (const char* unstored : {"WithBypass", "DbPath", "SoundFileName"}) {
        EXPECT_FALSE(StoredNames().contains(QString::fromLatin1(unstored))) << unstored;
    }
}

// Values written to the key beforehand are left as they were by SaveSettings, and DrawLastHour is
// read all the same.
TEST_F(IntervalSettingsStore, DefaultOnlyValuesAreNeverOverwritten) {
    {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        reg.WriteInteger(QStringLiteral("TempColumnNumber"), 9);
        reg.WriteBool(QStringLiteral("DrawLastHour"), false);
    }
    LoadSettings();
    EXPECT_FALSE(DrawLastHour);
    SaveSettings();
    Registry reg;
    reg.OpenKey(kSettingsKey, false);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("TempColumnNumber")), 9);
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("DrawLastHour")));
}

// A string where an integer is expected makes LoadSettings throw RegistryError. Its text names the
// value, the settings file with native separators and the stored text.
TEST_F(IntervalSettingsStore, ValueOfTheWrongKindRaisesTheRegistryError) {
    {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        reg.WriteString(QStringLiteral("TypeInterval"), QStringLiteral("три"));
    }
    try {
        LoadSettings();
        FAIL() << "no error";
    } catch (const platform::RegistryError& e) {
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Значение «TypeInterval» в файле настроек ") +
            QDir::toNativeSeparators(box.configFolder() +
                                     QStringLiteral("/Korvane/vemta_Kvadrol3.conf")) +
            QStringLiteral(" имеет неверный тип: записано «три»")))
            << e.text().toStdString();
    }
}

// IsIntervalType is true for 1 and 3 only; zero, negative and other lengths are refused.
TEST(IntervalType, OnlyOneAndThreeMinutesCount) {
    EXPECT_TRUE(IsIntervalType(1));
    EXPECT_TRUE(IsIntervalType(3));
    for (int t : {0, 2, 5, 60, -1, -3}) {
        EXPECT_FALSE(IsIntervalType(t)) << t;
    }
}

}  // namespace
