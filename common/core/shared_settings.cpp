#include "shared_settings.h"

namespace settings {

namespace {

using V = SharedValues;
using Member = std::variant<bool V::*, int V::*, QString V::*, std::monostate>;

// A value both editions keep: its default and orders in each.
struct SharedRow {
    const char* name;
    Member member;
    Value hourlyDefault;
    Value intervalDefault;
    Order hourly;
    Order interval;
    Editor editor = {};
};

constexpr std::monostate kNone{};

// In the order of the hourly monitor's table; the interval edition keeps the
// same order of defaults with its own values between (Stairs_avg and
// Marks_avg at 4 and 5, its new values from 38 on).
const std::vector<SharedRow>& Rows() {
    using C = Control;
    static const std::vector<SharedRow> rows = {
        {"AutoRefresh",
         &V::AutoRefresh,
         false,
         false,
         {1, 1, 1},
         {1, 1, 1},
         {C::CheckBox, "cbAutoRefresh", 10}},
        {"Stairs", &V::Stairs, false, false, {2, 2, 2}, {2, 2, 2}, {C::CheckBox, "cbStairs", 3}},
        {"Marks", &V::Marks, false, false, {3, 3, 3}, {3, 3, 3}, {C::CheckBox, "cbMarks", 4}},
        {"DrawTemperature", &V::DrawTemperature, false, false, {4, 4, 4}, {6, 6, 6}},
        {"DrawFullHour",
         &V::DrawFullHour,
         false,
         false,
         {5, 5, 5},
         {7, 7, 7},
         {C::CheckBox, "cbFullHour", 1}},
        {"DrawTitle",
         &V::DrawTitle,
         false,
         false,
         {6, 6, 6},
         {8, 8, 8},
         {C::CheckBox, "cbTitle", 2}},
        {"DrawWithLoss", kNone, false, false, {7, 0, 0}, {9, 0, 0}},
        // Only the hourly monitor's dialog has the (hidden) box.
        {"DrawLastHour",
         &V::DrawLastHour,
         false,
         true,
         {8, 8, 8},
         {10, 9, 9},
         {C::CheckBox, "cb_last_hour", 5}},
        {"SlideShow", &V::SlideShow, false, false, {9, 9, 9}, {11, 19, 26}},
        {"OneFileLimit", &V::OneFileLimit, false, false, {10, 10, 10}, {12, 20, 29}},
        {"ShowRD",
         &V::ShowRD,
         true,
         true,
         {11, 11, 11},
         {13, 21, 28},
         {C::CheckBox, "cb_show_rd", 14}},
        {"FullLegendName",
         &V::FullLegendName,
         false,
         false,
         {12, 12, 12},
         {14, 22, 30},
         {C::CheckBox, "cb_legend_name", 11}},
        // The legend box is set before the corridor box: a corridor switched
        // off unticks it.
        {"ShowCorridor",
         &V::ShowCorridor,
         true,
         true,
         {13, 13, 13},
         {15, 24, 31},
         {C::CheckBox, "cb_show_corridor", 13}},
        {"ShowCorridorInLegend",
         &V::ShowCorridorInLegend,
         true,
         true,
         {14, 14, 14},
         {16, 23, 32},
         {C::CheckBox, "cb_show_corridor_in_legend", 12}},
        {"LimitsDirectory", &V::LimitsDirectory, QString(), QString(), {15, 15, 15}, {17, 10, 10}},
        {"TemperatureDirectory",
         &V::TemperatureDirectory,
         QString(),
         QString(),
         {16, 16, 16},
         {18, 0, 0}},
        {"TempColumnNumber", &V::TempColumnNumber, 1, 1, {17, 17, 17}, {19, 0, 0}},
        {"TempRowNumber", &V::TempRowNumber, 1, 1, {18, 18, 18}, {20, 0, 0}},
        {"LimitColumnNumber", &V::LimitColumnNumber, 1, 1, {19, 19, 19}, {21, 12, 12}},
        {"LimitRowNumber", &V::LimitRowNumber, 1, 1, {20, 20, 20}, {22, 13, 13}},
        {"Limit_RD_ColumnNumber", &V::Limit_RD_ColumnNumber, 1, 1, {21, 21, 21}, {23, 14, 14}},
        {"Limit_RD_RowNumber", &V::Limit_RD_RowNumber, 1, 1, {22, 22, 22}, {24, 15, 15}},
        {"Dimention", &V::Dimention, 1, 1, {23, 23, 23}, {25, 16, 16}, {C::Choice, "rg_dimention"}},
        {"Percent", kNone, 2, 2, {24, 0, 0}, {26, 0, 0}},
        // Minutes in the hourly monitor, seconds in the interval edition.
        {"RefreshTime",
         &V::RefreshTime,
         3,
         5,
         {25, 25, 25},
         {27, 17, 25},
         {C::SpinEdit, "SpinEdit1"}},
        {"SlideShowTime",
         &V::SlideShowTime,
         10,
         10,
         {26, 26, 26},
         {28, 18, 27},
         {C::SpinEdit, "SpinEdit2"}},
        {"PanelRefreshInterval", kNone, 1, 1, {27, 0, 0}, {29, 0, 0}},
        {"ColorFact",
         &V::ColorFact,
         0x008000,
         0x008000,
         {28, 28, 28},
         {30, 25, 17},
         {C::LineColour, "fact", 1, "Фактическая нагрузка"}},
        {"ColorPPP",
         &V::ColorPPP,
         0x0000FF,
         0x0000FF,
         {29, 29, 29},
         {31, 26, 18},
         {C::LineColour, "ppp", 2, "Планово-почасовая величина"}},
        {"ColorRD",
         &V::ColorRD,
         0xFF00FF,
         0xFF00FF,
         {30, 30, 30},
         {32, 27, 19},
         {C::LineColour, "rd", 4, "Регулируемый договор"}},
        {"ColorCor",
         &V::ColorCor,
         0xFF0000,
         0xFF0000,
         {31, 31, 31},
         {33, 28, 21},
         {C::LineColour, "cor", 3, "Коридор отклонения"}},
        {"ColorPerebor",
         &V::ColorPerebor,
         0x0000FF,
         0x0000FF,
         {32, 32, 32},
         {34, 29, 22},
         {C::DataColour, "perebor", 1, "Превышение коридора"}},
        {"ColorHalfPerebor",
         &V::ColorHalfPerebor,
         0xFF0000,
         0xFF0000,
         {33, 33, 33},
         {35, 30, 23},
         {C::DataColour, "halfperebor", 2, "Превышение половины коридора"}},
        {"ColorHalfHour",
         &V::ColorHalfHour,
         0xFF0000,
         0xFF0000,
         {34, 34, 34},
         {36, 0, 0},
         {C::LineColour, "halfhour", 6, "Последняя получасовка"}},
        {"ColorIncomplete",
         &V::ColorIncomplete,
         0x8080FF,
         0x8080FF,
         {35, 35, 35},
         {37, 32, 24},
         {C::LineColour, "incomplete", 5, "Неполные данные"}},
        // No default: a missing value reads as empty text.
        {"Limits_RD_Directory", &V::Limits_RD_Directory, kNone, kNone, {0, 37, 37}, {0, 11, 11}},
    };
    return rows;
}

Variable Bind(const Member& member, SharedValues& values) {
    return std::visit(
        [&values](auto m) -> Variable {
            if constexpr (std::is_same_v<decltype(m), std::monostate>) {
                return m;
            } else {
                return &(values.*m);
            }
        },
        member);
}

}  // namespace

Table SharedRows(Edition edition, SharedValues& values) {
    const bool hourly = edition == Edition::Hourly;
    Table table;
    for (const SharedRow& r : Rows()) {
        const Order order = hourly ? r.hourly : r.interval;
        const bool kept = order.read > 0 || order.save > 0;
        table.push_back({r.name, kept ? Bind(r.member, values) : Variable{kNone},
                         hourly ? r.hourlyDefault : r.intervalDefault, order, r.editor});
    }
    return table;
}

}  // namespace settings
