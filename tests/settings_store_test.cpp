/*
 * Tests the hourly store on its own: a partly filled profile keeps its values, deleted values get
 * defaults, and unstored variables are not written. It also checks the messages for a value of the
 * wrong kind, a settings file that cannot be parsed and one that cannot be written. The fixture
 * clears the settings and points the program folder into the sandbox around each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/core/connection_settings.h"
#include "hourly/core/u_config.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "test_support_core.h"

using namespace testing_support;
using namespace hourly;
using platform::Registry;

namespace {

class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearSettings();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
    }
    void TearDown() override {
        ClearSettings();
        platform::SetProgramFolder(QString());
    }
    QStringList StoredNames() {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        return reg.ValueNames();
    }
    Sandbox box;
};

TEST_F(SettingsStore, PartlyFilledProfileKeepsWhatIsThere) {
    {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        // Loading keeps a value already present, even a default-only one.
        reg.WriteInteger(QStringLiteral("Percent"), 7);  // default-only, changed by hand
        reg.WriteBool(QStringLiteral("AutoRefresh"), true);
        reg.WriteInteger(QStringLiteral("RefreshTime"), 15);
        reg.WriteString(QStringLiteral("LimitsDirectory"), QStringLiteral("/data/plans/"));
        reg.WriteInteger(QStringLiteral("ColorFact"), 0x123456);
        Registry connection;
        // The database path is loaded from the connection key, which lives apart from the settings
        // key.
        connection.OpenKey(conn::kKey, true);
        connection.WriteString(conn::kDbPathKorvane, QStringLiteral("/data/ref.db"));
    }
    LoadSettings();
    EXPECT_TRUE(AutoRefresh);
    EXPECT_EQ(RefreshTime, 15);
    EXPECT_EQ(ColorFact, 0x123456);
    EXPECT_EQ(LimitsDirectory, QStringLiteral("/data/plans/"));
    // Missing folders get the program folder.
    EXPECT_EQ(TemperatureDirectory, platform::ProgramFolder());
    EXPECT_EQ(DbPath, QStringLiteral("/data/ref.db"));
    Registry reg;
    reg.OpenKey(kSettingsKey, false);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Percent")), 7);
    // All five hand-written names are among the defaults, so the missing ones are filled and the
    // count stays at 36.
    EXPECT_EQ(reg.ValueNames().size(), 36);

    // A value deleted by hand gets its default at the next start.
    reg.DeleteValue(QStringLiteral("SlideShowTime"));
    reg.CloseKey();
    LoadSettings();
    // A value deleted by hand gets its default (10) written back on the next load.
    EXPECT_EQ(SlideShowTime, 10);
}

TEST_F(SettingsStore, ValueOfTheWrongKindRaisesTheRegistryError) {
    {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        reg.WriteString(QStringLiteral("RefreshTime"), QStringLiteral("often"));
    }
    try {
        LoadSettings();
        FAIL() << "no error";
    } catch (const platform::RegistryError& e) {
        // The message names the value, the native path of the settings file under the sandbox
        // config folder and the text found there.
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Значение «RefreshTime» в файле настроек ") +
            QDir::toNativeSeparators(box.configFolder() +
                                     QStringLiteral("/Korvane/vemta_Kvadrol.conf")) +
            QStringLiteral(" имеет неверный тип: записано «often»")))
            << e.text().toStdString();
    }
}

TEST_F(SettingsStore, SaveWritesTheVariablesButNotTheUnstoredOnes) {
    LoadSettings();
    SlideShow = true;
    Dimention = 0;
    // WithBypass is not stored, so after the reload it reads false whatever it held before saving.
    WithBypass = true;
    SaveSettings();
    ClearSettings();
    LoadSettings();
    EXPECT_TRUE(SlideShow);
    EXPECT_EQ(Dimention, 0);
    EXPECT_FALSE(WithBypass);
    EXPECT_FALSE(StoredNames().contains(QStringLiteral("WithBypass")));
    EXPECT_FALSE(StoredNames().contains(QStringLiteral("DbPath")));
}

// The error of a settings operation that is expected to fail.
template <class F>
QString RegistryErrorOf(F&& operation) {
    // Returns the error text, or records a test failure and returns an empty text when nothing
    // throws.
    try {
        operation();
    } catch (const platform::RegistryError& e) {
        return e.text();
    }
    ADD_FAILURE() << "no registry error";
    return QString();
}

TEST_F(SettingsStore, SettingsFileThatCannotBeParsedIsNamedAndLeftAsItIs) {
    const QString file = box.path(QStringLiteral("config/Korvane/vemta_Kvadrol.conf"));
    QDir().mkpath(box.path(QStringLiteral("config/Korvane")));
    // A section header without its closing bracket cannot be parsed.
    const QByteArray damaged = "[General\nAutoRefresh=1\nнеразборчиво\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    const QString text = RegistryErrorOf([] { LoadSettings(); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось прочитать файл настроек")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A failed load must not rewrite the file; its bytes stay as they were.
    EXPECT_EQ(f.readAll(), damaged);
}

TEST_F(SettingsStore, SettingsThatCannotBeWrittenAtExitAreNamed) {
    LoadSettings();
    Registry open;  // a key opened before its file became unwritable
    open.OpenKey(kSettingsKey, false);
    // The settings folder goes and a file takes its name: nothing can be
    // written there, whoever runs the program.
    ASSERT_TRUE(QDir(box.path(QStringLiteral("config/Korvane"))).removeRecursively());
    QFile blocker(box.path(QStringLiteral("config/Korvane")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file =
        QDir::toNativeSeparators(box.path(QStringLiteral("config/Korvane/vemta_Kvadrol.conf")));
    // Both a full save and a single write through the key opened earlier must fail with the write
    // message naming the file.
    for (const QString& text : {RegistryErrorOf([] { SaveSettings(); }), RegistryErrorOf([&] {
                                    open.WriteBool(QStringLiteral("AutoRefresh"), true);
                                })}) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось записать файл настроек")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
    }
}

}  // namespace
