/*
 * Defines the stored settings as globals and a single registry table that ties each value name to
 * its variable and its default. LoadSettings first writes the defaults that are missing. It then
 * reads the values in two passes, fills empty limit directories with the program folder between
 * them, and finally reads DbPath. SaveSettings writes the values back in an order of its own.
 * ReadFirst, ReadLast and SaveOrder are all picked from the one table by name, so each row's
 * variable and default are kept in one place.
 */
#include "u_config.h"

#include "common/core/connection_settings.h"
#include "common/core/settings_table.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"

namespace interval {

bool AutoRefresh = false;
bool Stairs = false;
bool Marks = false;
bool Stairs_avg = false;
bool Marks_avg = false;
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
QString Limits_RD_Directory;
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
int ColorIncomplete = 0;
int ColorAVG = 0;
// Stays 0 until a load or a choice sets it; IsIntervalType treats 0 as not chosen.
int TypeInterval = 0;
int DimFact = 0;
int DimPrognoz = 0;
int DimAvg = 0;
bool UseSound = false;

// These three have no row in the table, so the registry never stores them; this file sets DbPath
// in LoadSettings and resets all three in ClearSettings.
QString DbPath;
bool WithBypass = false;
QString SoundFileName;

// Both LoadSettings and SaveSettings open this key.
const QString kSettingsKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol3");

namespace {

// Every value of the key in the order the missing defaults are written.
const settings::Table& Settings() {
    // The table has 44 rows, and 7 of them carry std::monostate instead of a variable. None of
    // those 7 is named in ReadFirst, ReadLast or SaveOrder, so only WriteMissingDefaults and
    // ClearAll receive them.
    static const settings::Table table = {
        {"AutoRefresh", &AutoRefresh, false},
        {"Stairs", &Stairs, false},
        {"Marks", &Marks, false},
        {"Stairs_avg", &Stairs_avg, false},
        {"Marks_avg", &Marks_avg, false},
        {"DrawTemperature", &DrawTemperature, false},
        {"DrawFullHour", &DrawFullHour, false},
        {"DrawTitle", &DrawTitle, false},
        {"DrawWithLoss", std::monostate{}, false},
        {"DrawLastHour", &DrawLastHour, true},
        {"SlideShow", &SlideShow, false},
        {"OneFileLimit", &OneFileLimit, false},
        {"ShowRD", &ShowRD, true},
        {"FullLegendName", &FullLegendName, false},
        {"ShowCorridor", &ShowCorridor, true},
        {"ShowCorridorInLegend", &ShowCorridorInLegend, true},
        {"LimitsDirectory", &LimitsDirectory, QString()},
        {"TemperatureDirectory", std::monostate{}, QString()},
        {"TempColumnNumber", std::monostate{}, 1},
        {"TempRowNumber", std::monostate{}, 1},
        {"LimitColumnNumber", &LimitColumnNumber, 1},
        {"LimitRowNumber", &LimitRowNumber, 1},
        {"Limit_RD_ColumnNumber", &Limit_RD_ColumnNumber, 1},
        {"Limit_RD_RowNumber", &Limit_RD_RowNumber, 1},
        {"Dimention", &Dimention, 1},
        {"Percent", std::monostate{}, 2},
        {"RefreshTime", &RefreshTime, 5},
        {"SlideShowTime", &SlideShowTime, 10},
        {"PanelRefreshInterval", std::monostate{}, 1},
        {"ColorFact", &ColorFact, 0x008000},
        {"ColorPPP", &ColorPPP, 0x0000FF},
        {"ColorRD", &ColorRD, 0xFF00FF},
        {"ColorCor", &ColorCor, 0xFF0000},
        {"ColorPerebor", &ColorPerebor, 0x0000FF},
        {"ColorHalfPerebor", &ColorHalfPerebor, 0xFF0000},
        {"ColorHalfHour", std::monostate{}, 0xFF0000},
        {"ColorIncomplete", &ColorIncomplete, 0x8080FF},
        {"ColorAVG", &ColorAVG, 0x00FF00},
        {"TypeInterval", &TypeInterval, 0},
        {"DimFact", &DimFact, 0},
        {"DimPrognoz", &DimPrognoz, 0},
        {"DimAVG", &DimAvg, 0},
        {"UseSound", &UseSound, true},
        {"Limits_RD_Directory", &Limits_RD_Directory, std::monostate{}},
    };
    return table;
}

// The rows of `names`, in that order and under those names (registry value
// names are not case-sensitive: "DimAvg" is the row "DimAVG").
settings::Table InOrder(std::initializer_list<const char*> names) {
    // Each requested name scans the whole table. A name that matches no row is dropped without
    // notice, and a name that matches two rows adds both. The result follows the order of `names`,
    // not the order of the table.
    settings::Table ordered;
    for (const char* name : names) {
        for (const settings::Setting& s : Settings()) {
            if (QString::fromLatin1(s.name).compare(QLatin1String(name), Qt::CaseInsensitive) ==
                0) {
                // The row takes the requested spelling but keeps the table's variable and default.
                // So "DimAvg" is read and saved under that spelling, while WriteMissingDefaults
                // uses "DimAVG".
                ordered.push_back({name, s.variable, s.byDefault});
            }
        }
    }
    return ordered;
}

const settings::Table& ReadFirst() {
    // Holds 32 of the 37 rows that have a variable. Together with the 5 in ReadLast, each variable
    // is read exactly once. The order differs from the table: SlideShow is read after
    // SlideShowTime, for example.
    static const settings::Table table = InOrder({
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
    });
    return table;
}

// Read after the directories have their fallback.
const settings::Table& ReadLast() {
    static const settings::Table table =
        InOrder({"TypeInterval", "DimFact", "DimPrognoz", "DimAvg", "UseSound"});
    return table;
}

// Holds all 37 rows that have a variable, in the order they are written back. The monostate rows
// are left out, so saving never overwrites them.
const settings::Table& SaveOrder() {
    static const settings::Table table = InOrder({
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
    });
    return table;
}

}  // namespace

void LoadSettings() {
    {
        platform::Registry reg;
        reg.OpenKey(kSettingsKey, true);
        // The missing defaults go in before any read, so both passes find a stored value for every
        // row they name.
        settings::WriteMissingDefaults(reg, Settings());
        settings::ReadAll(reg, ReadFirst());
        const QString programFolder = platform::ProgramFolder();
        // This runs between the two passes. Either limit directory that is empty after ReadFirst
        // becomes the program folder, which ReadLast's rows then see.
        for (QString* folder : {&LimitsDirectory, &Limits_RD_Directory}) {
            if (folder->isEmpty()) {
                *folder = programFolder;
            }
        }
        settings::ReadAll(reg, ReadLast());
    }
    // This comes after the inner block, so the registry object has gone out of scope before the
    // connection settings are read.
    DbPath = conn::ReadDbPath();
}

void SaveSettings() {
    platform::Registry reg;
    reg.OpenKey(kSettingsKey, true);
    // Only the table's rows are written; DbPath, WithBypass and SoundFileName are never saved.
    settings::WriteAll(reg, SaveOrder());
}

const settings::Table& SettingsTable() {
    return Settings();
}

void ClearSettings() {
    // ClearAll covers the table's variables, and the three globals without a row are reset by hand
    // below.
    settings::ClearAll(Settings());
    DbPath.clear();
    WithBypass = false;
    SoundFileName.clear();
}

bool IsIntervalType(int typeInterval) {
    // For example, 1 and 3 pass, while 0 (the value before a choice) and 2 both give false.
    return typeInterval == 1 || typeInterval == 3;
}

}  // namespace interval
