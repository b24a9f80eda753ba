// What the programs say where a user meets a fault that the programs
// themselves recognise, in one table: the situation and the exact text.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <functional>

#include "hourly/core/u_config.h"
#include "interval/core/u_config.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/messages.h"
#include "test_support.h"

using namespace testing_support;
using platform::Registry;

namespace {

// These keys map to files under the sandbox settings folder. For example, kHourlyKey becomes
// %1/Korvane/vemta_Kvadrol.conf in the expected texts.
const QString kHourlyKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol");
const QString kIntervalKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol3");
const QString kConnectionKey = QStringLiteral("\\Software\\Korvane\\Vemta_acs");

// Stores `value` as the text of `name` under `key`, as a hand-edited file
// holds it.
void Store(const QString& key, const QString& name, const QString& value) {
    Registry reg;
    // With true the key may be created, whereas opening an absent key with false leaves it
    // unopened, as the "None" case shows.
    reg.OpenKey(key, true);
    reg.WriteString(name, value);
}

// The text of the error `action` raises; empty when it raises none.
QString ErrorOf(const std::function<void()>& action) {
    // Only std::exception is caught, so any other thrown type escapes and fails the test.
    try {
        action();
    } catch (const std::exception& e) {
        return platform::ErrorText(e);
    }
    return QString();
}

// The text of the error box after `action`.
QString ErrorBoxAfter(const std::function<void()>& action) {
    // The capture collects the texts shown in message boxes while it lives, and the texts are
    // joined with line feeds.
    MessageCapture messages;
    action();
    return messages.texts().join(QLatin1Char('\n'));
}

const QString kWrongIntegerAdvice = QStringLiteral(
    "ожидается целое число от -2147483648 до 2147483647. Исправьте это значение или удалите его "
    "строку из файла: при следующем запуске программа запишет вместо него значение по умолчанию.");
const QString kWrongBoolAdvice = QStringLiteral(
    "ожидается 1 (да) или 0 (нет). Исправьте это значение или удалите его строку из файла: при "
    "следующем запуске программа запишет вместо него значение по умолчанию.");

// The text of the error `action` raises on a data set of `sql` over a new
// reference file.
QString DataSetError(const Sandbox& box, const QString& sql,
                     const std::function<void(platform::DataSet&)>& action) {
    // The inner block destroys the data set before DropConnection, so no query of the set outlives
    // its connection.
    const QString connection = QStringLiteral("texts_ref");
    platform::OpenSqliteFile(connection, MakeReferenceFile(box));
    QString text;
    {
        platform::DataSet set(connection, sql);
        set.Open();
        text = ErrorOf([&] { action(set); });
    }
    platform::DropConnection(connection);
    return text;
}

// Each case pairs a label, a function that produces the situation and returns the text, and the
// exact expected text.
struct TextCase {
    const char* situation;
    // Makes the situation in a fresh sandbox and gives what the program says.
    std::function<QString(const Sandbox&)> said;
    // "%1" stands for the sandbox's settings folder.
    QString expected;
};

TEST(UserTexts, EachSituationIsSaidInRussian) {
    // When QOCI is installed the Oracle fault cannot be produced, so both sides of that case
    // become the same placeholder.
    const bool oracleDriver = QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"));
    const std::vector<TextCase> cases = {
        {"hourly monitor: RefreshTime holds a word",
         [](const Sandbox&) {
             Store(kHourlyKey, QStringLiteral("RefreshTime"), QStringLiteral("abc"));
             return ErrorOf(hourly::LoadSettings);
         },
         QStringLiteral("Значение «RefreshTime» в файле настроек %1/Korvane/vemta_Kvadrol.conf "
                        "имеет неверный тип: записано «abc», а ") +
             kWrongIntegerAdvice},
        {"hourly monitor: RefreshTime holds 2^31",
         [](const Sandbox&) {
             // 2147483648 is one past the largest 32-bit int, so overflow is refused as well as
             // non-digits.
             Store(kHourlyKey, QStringLiteral("RefreshTime"), QStringLiteral("2147483648"));
             return ErrorOf(hourly::LoadSettings);
         },
         QStringLiteral("Значение «RefreshTime» в файле настроек %1/Korvane/vemta_Kvadrol.conf "
                        "имеет неверный тип: записано «2147483648», а ") +
             kWrongIntegerAdvice},
        {"hourly monitor: a switch holds a word, named as the file writes it",
         [](const Sandbox&) {
             // The name appears in the text as stored, here "showrd", and a word where 1 or 0 is
             // expected gets the boolean advice.
             Store(kHourlyKey, QStringLiteral("showrd"), QStringLiteral("да"));
             return ErrorOf(hourly::LoadSettings);
         },
         QStringLiteral("Значение «showrd» в файле настроек %1/Korvane/vemta_Kvadrol.conf "
                        "имеет неверный тип: записано «да», а ") +
             kWrongBoolAdvice},
        {"interval edition: TypeInterval holds a word",
         [](const Sandbox&) {
             Store(kIntervalKey, QStringLiteral("TypeInterval"), QStringLiteral("три"));
             return ErrorOf(interval::LoadSettings);
         },
         QStringLiteral("Значение «TypeInterval» в файле настроек %1/Korvane/vemta_Kvadrol3.conf "
                        "имеет неверный тип: записано «три», а ") +
             kWrongIntegerAdvice},
        {"connection settings: AutoConnect_vemta is empty",
         [](const Sandbox&) {
             // An empty stored value is reported as "записано пустое значение" rather than as
             // quoted empty text.
             Store(kConnectionKey, QStringLiteral("AutoConnect_vemta"), QString());
             Registry reg;
             reg.OpenKey(kConnectionKey, false);
             return ErrorOf([&] { reg.ReadBool(QStringLiteral("AutoConnect_vemta")); });
         },
         QStringLiteral("Значение «AutoConnect_vemta» в файле настроек "
                        "%1/Korvane/Vemta_acs.conf имеет неверный тип: записано пустое значение, "
                        "а ") +
             kWrongBoolAdvice},
        {"a number asked for that the settings do not hold",
         [](const Sandbox&) {
             Registry reg;
             reg.OpenKey(kConnectionKey, true);
             return ErrorOf([&] { reg.ReadInteger(QStringLiteral("Missing")); });
         },
         QStringLiteral(
             "Значение «Missing» не найдено в файле настроек %1/Korvane/Vemta_acs.conf")},
        {"a value written to settings that could not be opened",
         [](const Sandbox&) {
             Registry reg;
             reg.OpenKey(QStringLiteral("\\Software\\Korvane\\None"), false);
             return ErrorOf([&] { reg.WriteInteger(QStringLiteral("Percent"), 2); });
         },
         QStringLiteral("Не удалось записать значение «Percent»: раздел настроек не открыт")},
        {"logon to an Oracle alias without the Oracle driver",
         [oracleDriver](const Sandbox&) {
             if (oracleDriver) {
                 return QStringLiteral("(the Oracle driver is installed here)");
             }
             // The logon database "VEMTA" is a bare alias, so LogOn needs the QOCI driver and
             // fails with its own text.
             platform::MeteringSession session(QStringLiteral("texts_oracle"));
             session.LogonDatabase = QStringLiteral("VEMTA");
             return ErrorOf([&] { session.LogOn(); });
         },
         oracleDriver ? QStringLiteral("(the Oracle driver is installed here)")
                      : QStringLiteral("На этом компьютере не установлен драйвер для подключения "
                                       "к базам данных Oracle (QOCI)")},
        {"a driver error whose two parts say the same",
         [](const Sandbox&) {
             // When the driver and database parts of the error are equal, DriverText gives the
             // text once. An error with no words gives the generic text.
             return platform::DriverText(QSqlError(QStringLiteral("Driver not loaded"),
                                                   QStringLiteral("Driver not loaded"),
                                                   QSqlError::ConnectionError));
         },
         QStringLiteral("Driver not loaded")},
        {"a driver error without words",
         [](const Sandbox&) { return platform::DriverText(QSqlError()); },
         QStringLiteral("Неизвестная ошибка базы данных")},
        {"a field that the data set does not have",
         [](const Sandbox& box) {
             // In a new reference file, vemta_sp exists but has no rows. Here the unknown field
             // name is reported before the missing current record.
             return DataSetError(box, QStringLiteral("select id from vemta_sp"),
                                 [](platform::DataSet& set) { set.Field(QStringLiteral("x")); });
         },
         QStringLiteral("Поле «x» не найдено в наборе данных")},
        {"a field read from an empty data set",
         [](const Sandbox& box) {
             // The field "id" exists, but the empty set has no current record to read it from.
             return DataSetError(box, QStringLiteral("select id from vemta_sp"),
                                 [](platform::DataSet& set) { set.Field(QStringLiteral("id")); });
         },
         QStringLiteral("В наборе данных нет текущей записи")},
        {"an edit of a data set that has no table to write to",
         [](const Sandbox& box) {
             // "select 1 as id" names no table, so Edit refuses because the set is read-only.
             return DataSetError(box, QStringLiteral("select 1 as id"),
                                 [](platform::DataSet& set) { set.Edit(); });
         },
         QStringLiteral("Набор данных открыт только для чтения: изменить его нельзя")},
        {"a handler ended by an error of no known kind",
         [](const Sandbox&) {
             // RunHandler catches a thrown int and shows the generic text in the error box instead
             // of letting the int escape.
             return ErrorBoxAfter([] { platform::RunHandler([] { throw 42; }); });
         },
         QStringLiteral("Неизвестная ошибка")},
    };
    for (const TextCase& c : cases) {
        // Each case gets a fresh sandbox and cleared settings of both programs, so no value stored
        // or cached by an earlier case affects it.
        Sandbox box;
        hourly::ClearSettings();
        interval::ClearSettings();
        // The placeholder "%1" becomes the case's own settings folder, since each sandbox has its
        // own path.
        const QString expected =
            QString(c.expected).replace(QStringLiteral("%1"), box.configFolder());
        EXPECT_EQ(c.said(box).toStdString(), expected.toStdString()) << c.situation;
    }
    // Settings are cleared once more so that values cached from the last sandbox do not outlive
    // it.
    hourly::ClearSettings();
    interval::ClearSettings();
}

}  // namespace
