#pragma once

#include <QString>

#include "settings_table.h"

namespace hourly {

// Settings of the hourly monitor, one global per registry value of
// \Software\Korvane\vemta_Kvadrol. Colours are Windows colour values 0x00BBGGRR.

extern bool AutoRefresh;
extern bool Stairs;
extern bool Marks;
extern bool DrawTemperature;
extern bool DrawFullHour;
extern bool DrawTitle;
extern bool DrawLastHour;
extern bool SlideShow;
extern bool OneFileLimit;
extern bool ShowRD;
extern bool FullLegendName;
extern bool ShowCorridor;
extern bool ShowCorridorInLegend;
extern QString LimitsDirectory;
extern QString TemperatureDirectory;
extern int TempColumnNumber;
extern int TempRowNumber;
extern int LimitColumnNumber;
extern int LimitRowNumber;
extern int Limit_RD_ColumnNumber;
extern int Limit_RD_RowNumber;
extern int Dimention;
extern int RefreshTime;
extern int SlideShowTime;
extern int ColorFact;
extern int ColorPPP;
extern int ColorRD;
extern int ColorCor;
extern int ColorPerebor;
extern int ColorHalfPerebor;
extern int ColorHalfHour;
extern int ColorIncomplete;
extern int ColorTemperature;
extern QString Limits_RD_Directory;

// Not stored.
extern bool WithBypass;
extern QString DbPath;

extern const QString kSettingsKey;

// Writes the missing defaults, reads every setting, fills empty directories
// with the program folder, then reads DbPath from the connection settings.
// Registry errors pass to the caller.
void LoadSettings();
// Writes every stored setting back.
void SaveSettings();
// Every variable back to zero, as before the first LoadSettings.
void ClearSettings();
// The settings as a table of registry values and variables; the shared
// dialogs find the variables they edit in it by their value names.
const settings::Table& SettingsTable();

}  // namespace hourly
