// How a round's faults are told to the user and when two rounds' faults are
// the same ones.

#include "monitor_shared/core/round_faults.h"

#include <gtest/gtest.h>

using monitor::FaultIdentity;
using monitor::FaultLines;
using monitor::WindowFault;
using platform::DbFault;

namespace {

// Two different texts for the same lock fault, used to show that wording does not affect fault
// identity.
const QString kLockFirst = QStringLiteral("Невозможно создать запрос");
const QString kLockLater =
    QStringLiteral("СТРОКА 7: from buf_v_ob\n^\n(55P03) Невозможно подготовить выражение");

}  // namespace

// First the windows and why in plain words, one line per kind in the order
// met; then the database's own words, each once.
TEST(RoundFaults, TheWindowsAndWhyComeFirstTheDatabasesWordsBelow) {
    // Each case lists a round's faults and the exact lines FaultLines returns for them.
    struct Case {
        const char* what;
        std::vector<WindowFault> faults;
        QStringList lines;
    };
    // One window takes the singular form and several the plural. Identical database texts are
    // listed once, under a singular heading for one distinct text and a plural one for two. A text
    // of only spaces produces no database section, and no faults give no lines.
    const Case cases[] = {
        {"one window",
         {{"Показатель 1", DbFault::Busy, kLockFirst}},
         {"Окно «Показатель 1» не обновлено: база данных занята: данные заблокированы другой "
          "программой.",
          "Сообщение базы данных:", kLockFirst}},
        {"three windows, one fault",
         {{"Показатель 1", DbFault::NoAnswer, "через 4,5 с"},
          {"Показатель 2", DbFault::NoAnswer, "через 4,5 с"},
          {"Температура", DbFault::NoAnswer, "через 4,5 с"}},
         {"Окна «Показатель 1», «Показатель 2», «Температура» не обновлены: сервер базы данных не "
          "ответил вовремя.",
          "Сообщение базы данных:", "через 4,5 с"}},
        {"two kinds, two texts",
         {{"Показатель 1", DbFault::FileMissing, "Файл базы данных /x/m.db не найден"},
          {"Показатель 2", DbFault::NoConnection, "Нет подключения к базе данных"},
          {"Показатель 3", DbFault::FileMissing, "Файл базы данных /x/m.db не найден"}},
         {"Окна «Показатель 1», «Показатель 3» не обновлены: файла базы данных нет на месте.",
          "Окно «Показатель 2» не обновлено: нет связи с базой данных.", "Сообщения базы данных:",
          "Файл базы данных /x/m.db не найден", "Нет подключения к базе данных"}},
        {"no words of the database",
         {{"Показатель 1", DbFault::Other, "  "}},
         {"Окно «Показатель 1» не обновлено: база данных сообщила об ошибке."}},
        {"no fault", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FaultLines(c.faults), c.lines);
    }
}

// One and the same fault in other words is the same; another kind or another
// window is not.
TEST(RoundFaults, TheSameWindowsWithTheSameKindsAreTheSameFaultWhateverTheWords) {
    // The reference round: two windows, both reporting Busy.
    const std::vector<WindowFault> first = {{"Показатель 1", DbFault::Busy, kLockFirst},
                                            {"Показатель 2", DbFault::Busy, kLockFirst}};
    struct Case {
        const char* what;
        std::vector<WindowFault> later;
        bool same;
    };
    // A later round matches when the same windows carry the same kinds, in any order and with any
    // text; a changed kind, an added window or a dropped window makes it a different fault.
    const Case cases[] = {
        {"other words",
         {{"Показатель 1", DbFault::Busy, kLockLater}, {"Показатель 2", DbFault::Busy, kLockLater}},
         true},
        {"other order",
         {{"Показатель 2", DbFault::Busy, kLockLater}, {"Показатель 1", DbFault::Busy, kLockFirst}},
         true},
        {"another kind",
         {{"Показатель 1", DbFault::NoAnswer, kLockFirst},
          {"Показатель 2", DbFault::Busy, kLockFirst}},
         false},
        {"another window",
         {{"Показатель 1", DbFault::Busy, kLockFirst},
          {"Показатель 2", DbFault::Busy, kLockFirst},
          {"Показатель 3", DbFault::Busy, kLockFirst}},
         false},
        {"one window fewer", {{"Показатель 1", DbFault::Busy, kLockFirst}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only equality of the two identities is tested, not their content.
        EXPECT_EQ(FaultIdentity(c.later) == FaultIdentity(first), c.same);
    }
}
