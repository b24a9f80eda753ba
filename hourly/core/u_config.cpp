/*
 * Keeps the monitor's persistent settings in one settings::Store under kSettingsKey. Rows combines
 * the variables shared with the other edition and this monitor's own ColorTemperature. The name
 * lists set the order in which defaults are written, values are read and saved, and the dialogs
 * edit them. LoadSettings, SaveSettings and ClearSettings act on that store and also handle
 * DbPath; ClearSettings also handles WithBypass, which is kept outside the store.
 */
#include "u_config.h"

#include "common/core/connection_settings.h"
#include "common/core/shared_settings.h"

namespace hourly {

// The key under which the store keeps every value of its rows.
const QString kSettingsKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol");

namespace {

// LoadSettings writes the missing defaults in this order,
constexpr const char* kDefaults[] = {
    "AutoRefresh",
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
    "ColorTemperature",
};

// then reads every variable, and SaveSettings writes them back, in this order.
constexpr const char* kReadAndSave[] = {
    "AutoRefresh",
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
    "Limits_RD_Directory",
};

// The values the dialogs edit (every value with a control: this monitor
// leaves none out):
constexpr const char* kEdited[] = {
    // the settings dialog's check boxes in the order it sets them (their click
    // handlers run on each change),
    "DrawFullHour",
    "DrawTitle",
    "Stairs",
    "Marks",
    "DrawLastHour",
    "AutoRefresh",
    "FullLegendName",
    "ShowCorridorInLegend",
    "ShowCorridor",
    "ShowRD",
    // its spin edits and the unit,
    "RefreshTime",
    "SlideShowTime",
    "Dimention",
    // the line-colour dialog's rows from top to bottom.
    "ColorFact",
    "ColorPPP",
    "ColorCor",
    "ColorRD",
    "ColorIncomplete",
    "ColorHalfHour",
    "ColorTemperature",
    "ColorPerebor",
    "ColorHalfPerebor",
};

// The globals of the values both editions keep (their rows, with the
// defaults and controls: common/core/shared_settings.cpp).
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
    .TemperatureDirectory = &TemperatureDirectory,
    .TempColumnNumber = &TempColumnNumber,
    .TempRowNumber = &TempRowNumber,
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
    .ColorHalfHour = &ColorHalfHour,
    .ColorIncomplete = &ColorIncomplete,
    .Limits_RD_Directory = &Limits_RD_Directory,
};

// ColorTemperature is in every name list but not in kShared, so it is added here as its own row,
// with a line-colour control and the default 0xFF0000.
settings::Table Rows() {
    settings::Table rows = settings::SharedRows(settings::Edition::Hourly, kShared);
    // This monitor's own value.
    rows.push_back({"ColorTemperature",
                    &ColorTemperature,
                    0xFF0000,
                    {settings::Control::LineColour, "temperature", "Температура"}});
    return rows;
}

}  // namespace

const settings::Store& SettingsStore() {
    // As a function-local static, the store (and with it Rows()) is built once, on the first call,
    // and every later call shares it. Read and save use one list, so values are written back in
    // the order they were read. DrawWithLoss, Percent and PanelRefreshInterval are in the defaults
    // list but not in the read list, and Limits_RD_Directory is in the read list but not among the
    // defaults.
    static const settings::Store store(kSettingsKey, Rows(),
                                       {.defaults = kDefaults,
                                        .read = kReadAndSave,
                                        .readAfterFolders = {},
                                        .save = kReadAndSave,
                                        .edited = kEdited,
                                        .notInDialogs = {}});
    return store;
}

void LoadSettings() {
    SettingsStore().Load();
    // The database path is read separately from the store, after the store has loaded.
    DbPath = conn::ReadDbPath();
}

void SaveSettings() {
    SettingsStore().Save();
}

void ClearSettings() {
    SettingsStore().ClearAll();
    // WithBypass and DbPath have no rows in the store, so ClearAll does not reset them and they
    // are reset here.
    WithBypass = false;
    DbPath.clear();
}

}  // namespace hourly
