#include "u_config.h"

#include "common/core/connection_settings.h"
#include "common/core/shared_settings.h"

namespace interval {

const QString kSettingsKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol3");

namespace {

// LoadSettings writes the missing defaults in this order,
constexpr const char* kDefaults[] = {
    "AutoRefresh",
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
    "UseSound",
};

// reads the variables in this order,
constexpr const char* kRead[] = {
    "AutoRefresh",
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
};

// gives the empty folders the program folder, then reads these.
constexpr const char* kReadAfterFolders[] = {
    "TypeInterval", "DimFact", "DimPrognoz", "DimAvg", "UseSound",
};

// SaveSettings writes the variables in this order.
constexpr const char* kSave[] = {
    "AutoRefresh",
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
    "UseSound",
};

// The values the dialogs edit:
constexpr const char* kEdited[] = {
    // the settings dialog's check boxes in the order it sets them (their click
    // handlers run on each change),
    "DrawFullHour",
    "DrawTitle",
    "Stairs",
    "Marks",
    "Marks_avg",
    "Stairs_avg",
    "AutoRefresh",
    "FullLegendName",
    "ShowCorridorInLegend",
    "ShowCorridor",
    "ShowRD",
    "UseSound",
    // its spin edits and the unit,
    "RefreshTime",
    "SlideShowTime",
    "Dimention",
    "DimFact",
    "DimPrognoz",
    "DimAVG",
    // the line-colour dialog's rows from top to bottom.
    "ColorFact",
    "ColorPPP",
    "ColorCor",
    "ColorRD",
    "ColorIncomplete",
    "ColorAVG",
    "ColorPerebor",
    "ColorHalfPerebor",
};

// The settings dialog has no box for the last hour (the value is kept), the
// line-colour dialog no row for the last half-hour (only its default is
// written).
constexpr const char* kNotInDialogs[] = {
    "DrawLastHour",
    "ColorHalfHour",
};

// The globals of the values both editions keep (their rows, with the
// defaults and controls: common/core/shared_settings.cpp); of the four the
// hourly monitor alone reads (the temperature import's cell and folder, the
// last half-hour's colour) this edition only writes the defaults.
constexpr settings::SharedVariables kShared = {
    .AutoRefresh = &AutoRefresh,
    .Stairs = &Stairs,
    .Marks = &Marks,
    .DrawTemperature = &DrawTemperature,
    .DrawFullHour = &DrawFullHour,
    .DrawTitle = &DrawTitle,
    .DrawLastHour = &DrawLastHour,
    .SlideShow = &SlideShow,
    .OneFileLimit = &OneFileLimit,
    .ShowRD = &ShowRD,
    .FullLegendName = &FullLegendName,
    .ShowCorridor = &ShowCorridor,
    .ShowCorridorInLegend = &ShowCorridorInLegend,
    .LimitsDirectory = &LimitsDirectory,
    .LimitColumnNumber = &LimitColumnNumber,
    .LimitRowNumber = &LimitRowNumber,
    .Limit_RD_ColumnNumber = &Limit_RD_ColumnNumber,
    .Limit_RD_RowNumber = &Limit_RD_RowNumber,
    .Dimention = &Dimention,
    .RefreshTime = &RefreshTime,
    .SlideShowTime = &SlideShowTime,
    .ColorFact = &ColorFact,
    .ColorPPP = &ColorPPP,
    .ColorRD = &ColorRD,
    .ColorCor = &ColorCor,
    .ColorPerebor = &ColorPerebor,
    .ColorHalfPerebor = &ColorHalfPerebor,
    .ColorIncomplete = &ColorIncomplete,
    .Limits_RD_Directory = &Limits_RD_Directory,
};

settings::Table Rows() {
    using settings::Control;
    settings::Table rows = settings::SharedRows(settings::Edition::Interval, kShared);
    // This edition's own values.
    rows.insert(
        rows.end(),
        {
            {"Stairs_avg", &Stairs_avg, false, {Control::CheckBox, "cb_stairs_avg"}},
            {"Marks_avg", &Marks_avg, false, {Control::CheckBox, "cb_marks_avg"}},
            {"ColorAVG", &ColorAVG, 0x00FF00, {Control::LineColour, "avg", "Средняя мощность"}},
            {"TypeInterval", &TypeInterval, 0},
            {"DimFact", &DimFact, 0, {Control::SpinEdit, "SpinEdit3"}},
            {"DimPrognoz", &DimPrognoz, 0, {Control::SpinEdit, "SpinEdit4"}},
            // Written as DimAVG, read and saved as DimAvg: one registry value.
            {"DimAVG", &DimAvg, 0, {Control::SpinEdit, "SpinEdit5"}},
            {"UseSound", &UseSound, true, {Control::CheckBox, "cb_use_sound"}},
        });
    return rows;
}

}  // namespace

const settings::Store& SettingsStore() {
    static const settings::Store store(kSettingsKey, Rows(),
                                       {.defaults = kDefaults,
                                        .read = kRead,
                                        .readAfterFolders = kReadAfterFolders,
                                        .save = kSave,
                                        .edited = kEdited,
                                        .notInDialogs = kNotInDialogs});
    return store;
}

void LoadSettings() {
    SettingsStore().Load();
    DbPath = conn::ReadDbPath();
}

void SaveSettings() {
    SettingsStore().Save();
}

void ClearSettings() {
    SettingsStore().ClearAll();
    DbPath.clear();
    WithBypass = false;
    SoundFileName.clear();
}

bool IsIntervalType(int typeInterval) {
    return typeInterval == 1 || typeInterval == 3;
}

}  // namespace interval
