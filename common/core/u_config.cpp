/*
 * Holds the hourly monitor's settings as globals and moves them to and from one registry key
 * through a single table that pairs each registry value name with its variable and default.
 * LoadSettings writes the missing defaults, reads every entry, fills empty directories and then
 * reads DbPath. SaveSettings writes the table back. ClearSettings zeroes the table's variables and
 * the two values the table does not hold. All of them use the same table, so an entry added to it
 * is loaded, saved and cleared alike.
 */
#include "u_config.h"

#include "connection_settings.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "settings_table.h"

namespace hourly {

bool AutoRefresh = false;
bool Stairs = false;
bool Marks = false;
bool DrawTemperature = false;
bool DrawFullHour = false;
bool DrawTitle = false;
bool DrawLastHour = false;
bool SlideShow = false;
bool OneFileLimit = false;
bool ShowRD = false;
bool FullLegendName = false;
bool ShowCorridor = false;
bool ShowCorridorInLegend = false;
QString LimitsDirectory;
QString TemperatureDirectory;
int TempColumnNumber = 0;
int TempRowNumber = 0;
int LimitColumnNumber = 0;
int LimitRowNumber = 0;
int Limit_RD_ColumnNumber = 0;
int Limit_RD_RowNumber = 0;
int Dimention = 0;
int RefreshTime = 0;
int SlideShowTime = 0;
int ColorFact = 0;
int ColorPPP = 0;
int ColorRD = 0;
int ColorCor = 0;
int ColorPerebor = 0;
int ColorHalfPerebor = 0;
int ColorHalfHour = 0;
int ColorIncomplete = 0;
int ColorTemperature = 0;
QString Limits_RD_Directory;

bool WithBypass = false;
QString DbPath;

const QString kSettingsKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol");

namespace {

// Built once, on the first call, and shared by every later call. Entries whose variable is
// std::monostate name a registry value with no global here. Limits_RD_Directory is the one entry
// whose default is std::monostate.
const settings::Table& Settings() {
    static const settings::Table table = {
        {"AutoRefresh", &AutoRefresh, false},
        {"Stairs", &Stairs, false},
        {"Marks", &Marks, false},
        {"DrawTemperature", &DrawTemperature, false},
        {"DrawFullHour", &DrawFullHour, false},
        {"DrawTitle", &DrawTitle, false},
        {"DrawWithLoss", std::monostate{}, false},
        {"DrawLastHour", &DrawLastHour, false},
        {"SlideShow", &SlideShow, false},
        {"OneFileLimit", &OneFileLimit, false},
        {"ShowRD", &ShowRD, true},
        {"FullLegendName", &FullLegendName, false},
        {"ShowCorridor", &ShowCorridor, true},
        {"ShowCorridorInLegend", &ShowCorridorInLegend, true},
        {"LimitsDirectory", &LimitsDirectory, QString()},
        {"TemperatureDirectory", &TemperatureDirectory, QString()},
        {"TempColumnNumber", &TempColumnNumber, 1},
        {"TempRowNumber", &TempRowNumber, 1},
        {"LimitColumnNumber", &LimitColumnNumber, 1},
        {"LimitRowNumber", &LimitRowNumber, 1},
        {"Limit_RD_ColumnNumber", &Limit_RD_ColumnNumber, 1},
        {"Limit_RD_RowNumber", &Limit_RD_RowNumber, 1},
        {"Dimention", &Dimention, 1},
        {"Percent", std::monostate{}, 2},
        {"RefreshTime", &RefreshTime, 3},
        {"SlideShowTime", &SlideShowTime, 10},
        {"PanelRefreshInterval", std::monostate{}, 1},
        {"ColorFact", &ColorFact, 0x008000},
        {"ColorPPP", &ColorPPP, 0x0000FF},
        {"ColorRD", &ColorRD, 0xFF00FF},
        {"ColorCor", &ColorCor, 0xFF0000},
        {"ColorPerebor", &ColorPerebor, 0x0000FF},
        {"ColorHalfPerebor", &ColorHalfPerebor, 0xFF0000},
        {"ColorHalfHour", &ColorHalfHour, 0xFF0000},
        {"ColorIncomplete", &ColorIncomplete, 0x8080FF},
        {"ColorTemperature", &ColorTemperature, 0xFF0000},
        {"Limits_RD_Directory", &Limits_RD_Directory, std::monostate{}},
    };
    return table;
}

}  // namespace

void LoadSettings() {
    {
        platform::Registry reg;
        reg.OpenKey(kSettingsKey, true);
        // The defaults go in before the read, so after a first start the key holds a value for
        // each entry of the table.
        settings::WriteMissingDefaults(reg, Settings());
        settings::ReadAll(reg, Settings());
        const QString programFolder = platform::ProgramFolder();
        // Any of the three directories still empty after the read, for example one stored as an
        // empty string, becomes the program folder.
        for (QString* folder : {&LimitsDirectory, &Limits_RD_Directory, &TemperatureDirectory}) {
            if (folder->isEmpty()) {
                *folder = programFolder;
            }
        }
    }
    DbPath = conn::ReadDbPath();
}

void SaveSettings() {
    platform::Registry reg;
    reg.OpenKey(kSettingsKey, true);
    settings::WriteAll(reg, Settings());
}

const settings::Table& SettingsTable() {
    return Settings();
}

void ClearSettings() {
    settings::ClearAll(Settings());
    // These two are not in the table, so ClearAll does not reach them.
    WithBypass = false;
    DbPath.clear();
}

}  // namespace hourly
