#pragma once

#include <QString>

#include "common/core/settings_table.h"

namespace interval {

// Settings of the interval edition, one global per registry value of
// \Software\Korvane\vemta_Kvadrol3, false, 0 or empty until LoadSettings.
// Colours are Windows colour values 0x00BBGGRR. The hourly monitor keeps
// values of the same names under its own key, in its own globals.
inline bool AutoRefresh = false;
inline bool Stairs = false;
inline bool Marks = false;
inline bool Stairs_avg = false;
inline bool Marks_avg = false;
inline bool DrawTemperature = false;  // kept, nothing here consults it
inline bool DrawFullHour = false;
inline bool DrawTitle = false;
inline bool DrawLastHour = false;  // kept, nothing here consults it
inline bool SlideShow = false;
inline bool OneFileLimit = false;
inline bool ShowRD = false;
inline bool FullLegendName = false;
inline bool ShowCorridor = false;
inline bool ShowCorridorInLegend = false;
inline QString LimitsDirectory;
inline int LimitColumnNumber = 0;
inline int LimitRowNumber = 0;
inline int Limit_RD_ColumnNumber = 0;
inline int Limit_RD_RowNumber = 0;
inline int Dimention = 0;
inline int RefreshTime = 0;  // seconds
inline int SlideShowTime = 0;
inline int ColorFact = 0;
inline int ColorPPP = 0;
inline int ColorRD = 0;
inline int ColorCor = 0;
inline int ColorPerebor = 0;
inline int ColorHalfPerebor = 0;
inline int ColorIncomplete = 0;
inline int ColorAVG = 0;
inline int TypeInterval = 0;  // minutes per interval: 1 or 3; 0 not chosen yet
inline int DimFact = 0;       // decimal places of the power values
inline int DimPrognoz = 0;    // of the forecast range
inline int DimAvg = 0;        // of the average power (registry value DimAVG)
inline bool UseSound = false;
inline QString Limits_RD_Directory;  // stored only: nothing consults it

// Not stored.
inline QString DbPath;
inline bool WithBypass = false;
inline QString SoundFileName;

extern const QString kSettingsKey;

// Writes the missing defaults, reads every setting, fills empty directories
// with the program folder, then reads DbPath from the connection settings.
// Registry errors pass to the caller.
void LoadSettings();
// Writes every stored setting back.
void SaveSettings();
// Every variable back to zero, as before the first LoadSettings.
void ClearSettings();
// The settings as a table of registry values with their variables, the
// orders of the store and the values the dialogs edit; the store and the
// shared dialogs are built from it.
const settings::Store& SettingsStore();

// Whether `typeInterval` is an interval length the program works with (1 or
// 3 minutes); anything else counts as not chosen.
bool IsIntervalType(int typeInterval);

}  // namespace interval
