/*
 * Tests the shared number, date and lookup helpers: FormatValue and FormatMark under a Russian
 * default locale, RoundTo, DstSwitchDate, HexDecode and NextId on a reference SQLite file. The
 * RussianLocale fixture sets the default QLocale before each test and puts back the C locale after
 * it, so expected texts with a comma decimal point hold only inside that fixture. Most tests walk
 * an array of cases and print the failing input. The last test checks random values of FormatValue
 * against QString::number of the rounded value.
 */
#include "common/core/Kor_func.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <cstdint>

#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace common;

using namespace testing_support;

namespace {

// Gives every test of the fixture the same default locale, whatever a test before it left behind.
class RussianLocale : public ::testing::Test {
  protected:
    // Under this locale the decimal point is a comma; the expected texts show thousands separated
    // by a space.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// digits is the power of ten of the rounding step: 0 rounds to units, -2 to hundredths; an empty
// value formats as an empty text.
struct FormatCase {
    Variant value;
    int digits;
    const char* text;
};

using FormatValueTest = RussianLocale;

TEST_F(FormatValueTest, TableOfCases) {
    const FormatCase cases[] = {
        {std::nullopt, 0, ""},
        {0.0, 0, "0"},
        {0.0, -2, "0"},
        {2.5, 0, "2"},  // halves to even
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {0.4, 0, "0"},       // rounds to zero: still "0"
        {-0.4, 0, "0"},      // no minus zero
        {12.5, -2, "12,5"},  // no trailing zero
        {12.346, -2, "12,35"},
        {-7.126, -2, "-7,13"},
        {999.4, 0, "999"},
        {999.6, 0, "1 000"},
        {1234.0, 0, "1 234"},
        {-1234.0, 0, "-1 234"},
        {12345.678, -2, "12 345,68"},
        {100000.5, -2, "100 000,5"},
        {1234567.4, 0, "1 234 567"},
        {999999999.0, 0, "999 999 999"},
        {999999999.6, 0, ""},  // rounds to 10^9
        {2000000000.0, 0, ""},
        {-2000000000.0, 0, ""},
        {0.1 + 0.2, -2, "0,3"},
        {123.456, 0, "123"},
    };
    for (const FormatCase& c : cases) {
        // An empty value is printed as -999999 in the failure message so that case can still be
        // told apart.
        EXPECT_EQ(FormatValue(c.value, c.digits), QString::fromUtf8(c.text))
            << "value " << (c.value ? *c.value : -999999) << " digits " << c.digits;
    }
}

// Sets the C locale itself: only the decimal point changes to '.', while groups stay split by a
// space.
TEST(FormatValueLocale, DecimalSeparatorFollowsTheLocale) {
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatValue(12.5, -2), QStringLiteral("12.5"));
    EXPECT_EQ(FormatValue(1234.5, -2), QStringLiteral("1 234.5"));
}

TEST(RoundTo, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundTo(0.125, -2), 0.12);
    EXPECT_EQ(RoundTo(0.375, -2), 0.38);
    EXPECT_EQ(RoundTo(-0.125, -2), -0.12);
    EXPECT_EQ(RoundTo(1250.0, 2), 1200.0);
    EXPECT_EQ(RoundTo(1350.0, 2), 1400.0);
}

// Kind 1 gives the last Sunday of March at 02:00 and every other kind the last Sunday of October
// at 03:00, both in the year of the given date.
TEST(DstSwitchDate, LastSundaysOfMarchAndOctober) {
    struct Case {
        int kind;
        QDate date;
        QDateTime expected;
    };
    const Case cases[] = {
        {1, {2024, 1, 1}, platform::WallClock({2024, 3, 31}, {2, 0})},
        {1, {2024, 12, 31}, platform::WallClock({2024, 3, 31}, {2, 0})},
        {2, {2024, 6, 15}, platform::WallClock({2024, 10, 27}, {3, 0})},
        {1, {2007, 5, 5}, platform::WallClock({2007, 3, 25}, {2, 0})},
        {2, {2007, 5, 5}, platform::WallClock({2007, 10, 28}, {3, 0})},
        {0, {2026, 1, 1}, platform::WallClock({2026, 10, 25}, {3, 0})},  // any other kind
        {2, {2026, 12, 14}, platform::WallClock({2026, 10, 25}, {3, 0})},
        {1, {2026, 12, 14}, platform::WallClock({2026, 3, 29}, {2, 0})},
    };
    for (const Case& c : cases) {
        const QDateTime got = DstSwitchDate(c.kind, c.date);
        EXPECT_EQ(got, c.expected) << c.kind << " " << c.date.toString().toStdString();
        // The result must carry the UTC spec, not only the right wall time.
        EXPECT_EQ(got.timeSpec(), Qt::UTC);
    }
}

// Pairs of hex digits become bytes read as Windows-1251 text; a lone last digit is dropped, and
// any pair that is not hex gives an empty result.
TEST(HexDecode, TableOfCases) {
    const std::pair<const char*, const char*> cases[] = {
        {"616263", "abc"}, {"6162636", "abc"},               // odd last digit ignored
        {"6162", "ab"},    {"61626G", ""},                   // one bad pair spoils everything
        {"6G", ""},        {"", ""},           {"C0", "А"},  // Windows-1251 capital A
        {"c0e1", "Аб"},    {"A8B8", "Ёё"},     {"+1", ""},   // a sign is not a hex digit
        {" 1", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(HexDecode(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    }
}

TEST(NextId, EmptyTableHighestKeyAndErrors) {
    Sandbox box;
    const QString file = MakeReferenceFile(box);
    const QString connection = QStringLiteral("nextid");
    platform::OpenSqliteFile(connection, file);
    // An empty table gives 1; otherwise the highest key plus one, so 41 and 7 give 42.
    EXPECT_EQ(NextId(QStringLiteral("vemta_sp"), QStringLiteral("id"), connection), 1);
    platform::ExecSql(connection,
                      QStringLiteral("insert into vemta_sp (id, idname) values (41, 'a')"));
    platform::ExecSql(connection,
                      QStringLiteral("insert into vemta_sp (id, idname) values (7, 'b')"));
    EXPECT_EQ(NextId(QStringLiteral("vemta_sp"), QStringLiteral("id"), connection), 42);
    EXPECT_EQ(NextId(QStringLiteral("no_such_table"), QStringLiteral("id"), connection), -1);
    EXPECT_EQ(NextId(QStringLiteral("vemta_sp"), QStringLiteral("no_such_field"), connection), -1);
    // Once the connection is gone, NextId reports -1 as it does for a bad table or field.
    platform::DropConnection(connection);
    EXPECT_EQ(NextId(QStringLiteral("vemta_sp"), QStringLiteral("id"), connection), -1);
}

}  // namespace

// FormatMark rounds to at most three decimals, drops trailing zeros, and shows a result that
// rounds to zero as "0" without a minus.
TEST_F(FormatValueTest, MarksShowUpToThreeDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.12, "0,12"},           {0.1234, "0,123"}, {0.0004, "0"},
        {0.0015, "0,002"},        {120, "120"},      {-3.5, "-3,5"},
        {1234.5678, "1 234,568"}, {5000, "5 000"},   {0, "0"},
        {-0.0004, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMark(c.value), QString::fromUtf8(c.text)) << c.value;
    }
}

// Table texts are made by a quick path for up to four decimals: it must give
// exactly the general text of the rounded value.
TEST_F(FormatValueTest, QuickTextEqualsTheGeneralTextOfTheRoundedValue) {
    // A fixed-seed xorshift generator, so every run checks the same 20000 values.
    std::uint64_t state = 88172645463325252ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        // A step of 10^-3 to 10^3, and a value in [-1, 1] in millionths scaled by it.
        const double magnitude = std::pow(10.0, static_cast<int>(next() % 7) - 3);
        const double value =
            (static_cast<double>(next() % 2000001) - 1000000) / 1000000 * magnitude;
        const int digits = static_cast<int>(next() % 7) - 4;  // -4 .. 2
        const double x = RoundTo(value, digits);
        // Skips results whose text would need a thousands separator or would be zero, where the
        // general text differs by design.
        if (std::fabs(x) >= 1000 || x == 0 || value == 0) {
            continue;
        }
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 rounded at -2 prints as 0.3.
        QString general = QString::number(x, 'g', 15);
        general.replace(QLatin1Char('.'), QLocale().decimalPoint());
        ASSERT_EQ(FormatValue(value, digits), general) << value << " at " << digits;
    }
}
