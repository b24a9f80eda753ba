#pragma once

#include <QString>

#include "common/core/settings_table.h"

namespace hourly {

// Settings of the hourly monitor, one global per registry value of
// \Software\Korvane\vemta_Kvadrol, false, 0 or empty until LoadSettings.
// Colours are Windows colour values 0x00BBGGRR. The interval edition keeps
// values of the same names under its own key, in its own globals.
inline bool AutoRefresh = false;
inline bool Stairs = false;
inline bool Marks = false;
inline bool DrawTemperature = false;
inline bool DrawFullHour = false;
inline bool DrawTitle = false;
inline bool DrawLastHour = false;  // edited through a hidden box, nothing else consults it
inline bool SlideShow = false;
inline bool OneFileLimit = false;
inline bool ShowRD = false;
inline bool FullLegendName = false;
inline bool ShowCorridor = false;
inline bool ShowCorridorInLegend = false;
inline QString LimitsDirectory;
inline QString TemperatureDirectory;
inline int TempColumnNumber = 0;
inline int TempRowNumber = 0;
inline int LimitColumnNumber = 0;
inline int LimitRowNumber = 0;
inline int Limit_RD_ColumnNumber = 0;
inline int Limit_RD_RowNumber = 0;
inline int Dimention = 0;
inline int RefreshTime = 0;  // minutes
inline int SlideShowTime = 0;
inline int ColorFact = 0;
inline int ColorPPP = 0;
inline int ColorRD = 0;
inline int ColorCor = 0;
inline int ColorPerebor = 0;
inline int ColorHalfPerebor = 0;
inline int ColorHalfHour = 0;
inline int ColorIncomplete = 0;
inline int ColorTemperature = 0;
inline QString Limits_RD_Directory;  // stored only: nothing consults it

// Not stored.
inline bool WithBypass = false;
inline QString DbPath;

extern const QString kSettingsKey;

// Writes the missing defaults, reads every setting, fills empty directories
// with the program folder, then reads DbPath from the connection settings.
// Registry errors pass to the caller.
void LoadSettings();
// Writes every stored setting back.
void SaveSettings();
// Every variable back to zero, as before the first LoadSettings.
void ClearSettings();
// The settings as a table of registry values with their variables, orders
// and controls; the store and the shared dialogs are built from it.
const settings::Store& SettingsStore();

}  // namespace hourly
