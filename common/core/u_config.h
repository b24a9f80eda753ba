#pragma once

#include <QString>

#include "shared_settings.h"

namespace hourly {

// Settings of the hourly monitor, one global per registry value of
// \Software\Korvane\vemta_Kvadrol. Colours are Windows colour values 0x00BBGGRR.
// The values the interval edition keeps alike live in SharedSettings; the
// globals of their names refer to them.

inline settings::SharedValues SharedSettings;
inline bool& AutoRefresh = SharedSettings.AutoRefresh;
inline bool& Stairs = SharedSettings.Stairs;
inline bool& Marks = SharedSettings.Marks;
inline bool& DrawTemperature = SharedSettings.DrawTemperature;
inline bool& DrawFullHour = SharedSettings.DrawFullHour;
inline bool& DrawTitle = SharedSettings.DrawTitle;
inline bool& DrawLastHour = SharedSettings.DrawLastHour;
inline bool& SlideShow = SharedSettings.SlideShow;
inline bool& OneFileLimit = SharedSettings.OneFileLimit;
inline bool& ShowRD = SharedSettings.ShowRD;
inline bool& FullLegendName = SharedSettings.FullLegendName;
inline bool& ShowCorridor = SharedSettings.ShowCorridor;
inline bool& ShowCorridorInLegend = SharedSettings.ShowCorridorInLegend;
inline QString& LimitsDirectory = SharedSettings.LimitsDirectory;
inline QString& TemperatureDirectory = SharedSettings.TemperatureDirectory;
inline int& TempColumnNumber = SharedSettings.TempColumnNumber;
inline int& TempRowNumber = SharedSettings.TempRowNumber;
inline int& LimitColumnNumber = SharedSettings.LimitColumnNumber;
inline int& LimitRowNumber = SharedSettings.LimitRowNumber;
inline int& Limit_RD_ColumnNumber = SharedSettings.Limit_RD_ColumnNumber;
inline int& Limit_RD_RowNumber = SharedSettings.Limit_RD_RowNumber;
inline int& Dimention = SharedSettings.Dimention;
inline int& RefreshTime = SharedSettings.RefreshTime;  // minutes
inline int& SlideShowTime = SharedSettings.SlideShowTime;
inline int& ColorFact = SharedSettings.ColorFact;
inline int& ColorPPP = SharedSettings.ColorPPP;
inline int& ColorRD = SharedSettings.ColorRD;
inline int& ColorCor = SharedSettings.ColorCor;
inline int& ColorPerebor = SharedSettings.ColorPerebor;
inline int& ColorHalfPerebor = SharedSettings.ColorHalfPerebor;
inline int& ColorHalfHour = SharedSettings.ColorHalfHour;
inline int& ColorIncomplete = SharedSettings.ColorIncomplete;
extern int ColorTemperature;
inline QString& Limits_RD_Directory = SharedSettings.Limits_RD_Directory;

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
// The settings as a table of registry values with their variables, orders
// and controls; the stores and the shared dialogs are built from it.
const settings::Table& SettingsTable();

}  // namespace hourly
