/*
 * Describes once each registry value that both editions keep: the SharedVariables member that
 * holds its variable, a default for each edition, and the control that edits it. SharedRows builds
 * one edition's Table from this list in kRows order. It picks that edition's defaults and binds
 * each member pointer to the edition's SharedVariables. A member the edition leaves null becomes
 * "no variable", so a Store treats that row as having a default only.
 */
#include "shared_settings.h"

namespace settings {

namespace {

using V = SharedVariables;
using C = Control;
using Member = std::variant<bool * V::*, int * V::*, QString * V::*, std::monostate>;

// Stands for "none" both as a Member and as a Value, since both variants end in std::monostate.
constexpr std::monostate kNone{};

// A value both editions keep: its variable among an edition's, its default
// in each and the control that edits it.
struct SharedRow {
    const char* name;
    Member variable;
    // Only one of the two defaults reaches a Table. For example, DrawLastHour defaults to false in
    // the hourly edition and true in the interval one.
    Value hourlyDefault;
    Value intervalDefault;
    Editor editor = {};
};

// Rows whose variable is kNone (DrawWithLoss, Percent, PanelRefreshInterval) only get their
// default written. NeedsVariable keeps them out of the read and save orders. Rows without an
// editor have Control::None.
const SharedRow kRows[] = {
    {"AutoRefresh", &V::AutoRefresh, false, false, {C::CheckBox, "cbAutoRefresh"}},
    {"Stairs", &V::Stairs, false, false, {C::CheckBox, "cbStairs"}},
    {"Marks", &V::Marks, false, false, {C::CheckBox, "cbMarks"}},
    {"DrawTemperature", &V::DrawTemperature, false, false},
    {"DrawFullHour", &V::DrawFullHour, false, false, {C::CheckBox, "cbFullHour"}},
    {"DrawTitle", &V::DrawTitle, false, false, {C::CheckBox, "cbTitle"}},
    {"DrawWithLoss", kNone, false, false},
    {"DrawLastHour", &V::DrawLastHour, false, true, {C::CheckBox, "cb_last_hour"}},
    {"SlideShow", &V::SlideShow, false, false},
    {"OneFileLimit", &V::OneFileLimit, false, false},
    {"ShowRD", &V::ShowRD, true, true, {C::CheckBox, "cb_show_rd"}},
    {"FullLegendName", &V::FullLegendName, false, false, {C::CheckBox, "cb_legend_name"}},
    {"ShowCorridor", &V::ShowCorridor, true, true, {C::CheckBox, "cb_show_corridor"}},
    {"ShowCorridorInLegend",
     &V::ShowCorridorInLegend,
     true,
     true,
     {C::CheckBox, "cb_show_corridor_in_legend"}},
    {"LimitsDirectory", &V::LimitsDirectory, QString(), QString()},
    {"TemperatureDirectory", &V::TemperatureDirectory, QString(), QString()},
    {"TempColumnNumber", &V::TempColumnNumber, 1, 1},
    {"TempRowNumber", &V::TempRowNumber, 1, 1},
    {"LimitColumnNumber", &V::LimitColumnNumber, 1, 1},
    {"LimitRowNumber", &V::LimitRowNumber, 1, 1},
    {"Limit_RD_ColumnNumber", &V::Limit_RD_ColumnNumber, 1, 1},
    {"Limit_RD_RowNumber", &V::Limit_RD_RowNumber, 1, 1},
    {"Dimention", &V::Dimention, 1, 1, {C::Choice, "rg_dimention"}},
    {"Percent", kNone, 2, 2},
    // Minutes in the hourly monitor, seconds in the interval edition.
    {"RefreshTime", &V::RefreshTime, 3, 5, {C::SpinEdit, "SpinEdit1"}},
    {"SlideShowTime", &V::SlideShowTime, 10, 10, {C::SpinEdit, "SpinEdit2"}},
    {"PanelRefreshInterval", kNone, 1, 1},
    {"ColorFact",
     &V::ColorFact,
     0x008000,
     0x008000,
     {C::LineColour, "fact", "Фактическая нагрузка"}},
    {"ColorPPP",
     &V::ColorPPP,
     0x0000FF,
     0x0000FF,
     {C::LineColour, "ppp", "Планово-почасовая величина"}},
    {"ColorRD", &V::ColorRD, 0xFF00FF, 0xFF00FF, {C::LineColour, "rd", "Регулируемый договор"}},
    {"ColorCor", &V::ColorCor, 0xFF0000, 0xFF0000, {C::LineColour, "cor", "Коридор отклонения"}},
    {"ColorPerebor",
     &V::ColorPerebor,
     0x0000FF,
     0x0000FF,
     {C::DataColour, "perebor", "Превышение коридора"}},
    {"ColorHalfPerebor",
     &V::ColorHalfPerebor,
     0xFF0000,
     0xFF0000,
     {C::DataColour, "halfperebor", "Превышение половины коридора"}},
    {"ColorHalfHour",
     &V::ColorHalfHour,
     0xFF0000,
     0xFF0000,
     {C::LineColour, "halfhour", "Последняя получасовка"}},
    {"ColorIncomplete",
     &V::ColorIncomplete,
     0x8080FF,
     0x8080FF,
     {C::LineColour, "incomplete", "Неполные данные"}},
    // No default: a missing value reads as empty text.
    {"Limits_RD_Directory", &V::Limits_RD_Directory, kNone, kNone},
};

// The edition's variable of `member`; none where the edition has none.
Variable Bind(const Member& member, const SharedVariables& variables) {
    // std::visit calls the lambda with the member-pointer type the row holds. if constexpr keeps
    // the member access out of the monostate case, where there is no member to read. A member left
    // null becomes kNone. For example, an edition that leaves TemperatureDirectory null gets no
    // variable for it, only its default.
    return std::visit(
        [&variables](auto m) -> Variable {
            if constexpr (std::is_same_v<decltype(m), std::monostate>) {
                return m;
            } else if (variables.*m == nullptr) {
                return kNone;
            } else {
                return variables.*m;
            }
        },
        member);
}

}  // namespace

Table SharedRows(Edition edition, const SharedVariables& variables) {
    // Any edition other than Hourly takes the interval defaults.
    const bool hourly = edition == Edition::Hourly;
    Table table;
    for (const SharedRow& r : kRows) {
        // The editor is copied unchanged, so both editions get the same control names and captions
        // for a row.
        table.push_back({r.name, Bind(r.variable, variables),
                         hourly ? r.hourlyDefault : r.intervalDefault, r.editor});
    }
    return table;
}

}  // namespace settings
