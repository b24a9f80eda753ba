#pragma once

#include <QString>

#include "common/core/settings_table.h"

namespace interval {

// Settings of the interval edition, one global per registry value of
// \Software\Korvane\vemta_Kvadrol3. Colours are Windows colour values
// 0x00BBGGRR. The hourly monitor keeps its own values under its own key.

extern bool AutoRefresh;
extern bool Stairs;
extern bool Marks;
extern bool Stairs_avg;
extern bool Marks_avg;
extern bool DrawTemperature;  // kept, nothing in this program consults it
extern bool DrawFullHour;
extern bool DrawTitle;
extern bool DrawLastHour;  // kept, nothing in this program consults it
extern bool SlideShow;
extern bool OneFileLimit;
extern bool ShowRD;
extern bool FullLegendName;
extern bool ShowCorridor;
extern bool ShowCorridorInLegend;
extern QString LimitsDirectory;
extern QString Limits_RD_Directory;
extern int LimitColumnNumber;
extern int LimitRowNumber;
extern int Limit_RD_ColumnNumber;
extern int Limit_RD_RowNumber;
extern int Dimention;
extern int RefreshTime;  // seconds
extern int SlideShowTime;
extern int ColorFact;
extern int ColorPPP;
extern int ColorRD;
extern int ColorCor;
extern int ColorPerebor;
extern int ColorHalfPerebor;
extern int ColorIncomplete;
extern int ColorAVG;
extern int TypeInterval;  // minutes per interval: 1 or 3; 0 not chosen yet
extern int DimFact;       // decimal places of the power values
extern int DimPrognoz;    // of the forecast range
extern int DimAvg;        // of the average power (registry value DimAVG)
extern bool UseSound;

// Not stored.
extern QString DbPath;
extern bool WithBypass;
extern QString SoundFileName;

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

// Whether `typeInterval` is an interval length the program works with (1 or
// 3 minutes); anything else counts as not chosen.
bool IsIntervalType(int typeInterval);

}  // namespace interval
