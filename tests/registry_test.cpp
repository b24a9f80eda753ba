/*
 * Tests Registry, which keeps each key as a settings file below a root directory inside the test
 * sandbox. A key opened for writing becomes a .conf file whose values read back by kind. Some
 * tests write the key file directly in INI form to check how values written elsewhere are parsed,
 * which wrong kinds raise RegistryError, and that value names match regardless of case.
 */
#include "platform/core/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/errors.h"
#include "test_support_core.h"

using namespace testing_support;
using platform::Registry;

namespace {

// A key path of three components; the leading Software component does not appear in the file path,
// which becomes config/<second>/<third>.conf below the sandbox.
const QString kKey = QStringLiteral("\\Software\\Korvane\\Vemta_acs");

// What another process finds on disk: the key file as plain text.
void WriteKeyFile(const Sandbox& box, const QByteArray& content) {
    QDir().mkpath(box.path(QStringLiteral("config/Korvane")));
    QFile file(box.path(QStringLiteral("config/Korvane/Vemta_acs.conf")));
    // ASSERT in a void helper only returns from the helper, so the calling test still goes on with
    // no file written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(Registry, KeysMapToFilesBelowTheRoot) {
    Sandbox box;
    Registry reg;
    // Opening without create fails on an absent key and must not leave a file behind.
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("config/Korvane/Vemta_acs.conf"))));
    EXPECT_TRUE(reg.OpenKey(kKey, true));
    reg.CloseKey();
    // The file exists once the created key is closed, so a later open without create succeeds.
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("config/Korvane/Vemta_acs.conf"))));
    EXPECT_TRUE(reg.OpenKey(kKey, false));

    // The machine root maps below machine/ in the sandbox, and a key path ending in a separator
    // maps to a file named after its last component.
    Registry machine(Registry::Root::LocalMachine);
    EXPECT_FALSE(machine.OpenKey(QStringLiteral("\\Software\\Korvane\\"), false));
    EXPECT_TRUE(machine.OpenKey(QStringLiteral("\\Software\\Korvane\\"), true));
    machine.WriteString(QStringLiteral("url_path"), QString());
    machine.CloseKey();
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("machine/Korvane.conf"))));
}

TEST(Registry, ValuesOfEachKindRoundTrip) {
    Sandbox box;
    {
        // The writer lives in its own scope and is destroyed without CloseKey, so its values must
        // be on disk before the reader opens the key.
        Registry reg;
        reg.OpenKey(kKey, true);
        reg.WriteBool(QStringLiteral("Flag"), true);
        reg.WriteBool(QStringLiteral("Off"), false);
        reg.WriteInteger(QStringLiteral("Number"), -17);
        reg.WriteInteger(QStringLiteral("Colour"), 0xFF00FF);
        reg.WriteString(QStringLiteral("Text"), QStringLiteral("Подстанция, №5 \\ C:\\x"));
    }
    Registry reg;
    reg.OpenKey(kKey, false);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Flag")));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("Off")));
    // A stored true reads back as the integer 1.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Flag")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Number")), -17);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Colour")), 0xFF00FF);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Text")), QStringLiteral("Подстанция, №5 \\ C:\\x"));
    // An absent string value reads as an empty string, unlike ReadInteger, which throws for an
    // absent name.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Missing")));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Number")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Number")));
}

TEST(Registry, ValuesWrittenByAnotherProcess) {
    Sandbox box;
    // The C++ literal puts doubled backslashes into the file, which the reader turns into single
    // ones, as the Path check shows.
    WriteKeyFile(box,
                 "[General]\nOn=5\nOff=0\nNeg=-3\nWord=abc\nEmpty=\nPath=C:\\\\data\\\\ref.db\n");
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("On")));  // any non-zero reads true
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("Off")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Neg")), -3);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Word")), QStringLiteral("abc"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Empty")), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("Path")), QStringLiteral("C:\\data\\ref.db"));
}

TEST(Registry, WrongKindOrMissingNumberRaisesRegistryError) {
    Sandbox box;
    WriteKeyFile(box, "[General]\nWord=abc\nEmpty=\nHalf=1.5\n");
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    // An empty value and 1.5 are rejected as integers just like text.
    for (const char* name : {"Word", "Empty", "Half"}) {
        try {
            reg.ReadInteger(QString::fromLatin1(name));
            ADD_FAILURE() << name << " read as an integer";
        } catch (const platform::RegistryError& e) {
            // The message starts with the value name and the key file's path in native separators;
            // the text after the colon is not checked.
            EXPECT_TRUE(e.text().startsWith(
                QStringLiteral("Значение «%1» в файле настроек %2 "
                               "имеет неверный тип: ")
                    .arg(QLatin1String(name),
                         QDir::toNativeSeparators(box.path("config/Korvane/Vemta_acs.conf")))))
                << e.text().toStdString();
        }
    }
    EXPECT_THROW(reg.ReadBool(QStringLiteral("Word")), platform::RegistryError);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), platform::RegistryError);
}

TEST(Registry, ValueNamesAreNotCaseSensitive) {
    Sandbox box;
    WriteKeyFile(box, "[General]\nDimAvg=4\n");
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("DimAVG")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("DIMAVG")), 4);
    // Writing under a different case updates the existing entry instead of adding a second one.
    reg.WriteInteger(QStringLiteral("DimAVG"), 7);
    EXPECT_EQ(reg.ValueNames(), QStringList{QStringLiteral("DimAvg")});  // keeps its first case
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("dimavg")), 7);
    // Deletion matches case-insensitively too, leaving the key with no value names.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("DIMAVG")));
    EXPECT_TRUE(reg.ValueNames().isEmpty());
}

}  // namespace
