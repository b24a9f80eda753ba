#pragma once

#include <QString>

#include "common/core/shared_settings.h"

namespace interval {

// Settings of the interval edition, one global per registry value of
// \Software\Korvane\vemta_Kvadrol3. Colours are Windows colour values
// 0x00BBGGRR. The hourly monitor keeps its own values under its own key; the
// values both keep alike live in SharedSettings, and the globals of their
// names refer to them.

inline settings::SharedValues SharedSettings;
inline bool& AutoRefresh = SharedSettings.AutoRefresh;
inline bool& Stairs = SharedSettings.Stairs;
inline bool& Marks = SharedSettings.Marks;
extern bool Stairs_avg;
extern bool Marks_avg;
inline bool& DrawTemperature = SharedSettings.DrawTemperature;  // kept, nothing here consults it
inline bool& DrawFullHour = SharedSettings.DrawFullHour;
inline bool& DrawTitle = SharedSettings.DrawTitle;
inline bool& DrawLastHour = SharedSettings.DrawLastHour;  // kept, nothing here consults it
inline bool& SlideShow = SharedSettings.SlideShow;
inline bool& OneFileLimit = SharedSettings.OneFileLimit;
inline bool& ShowRD = SharedSettings.ShowRD;
inline bool& FullLegendName = SharedSettings.FullLegendName;
inline bool& ShowCorridor = SharedSettings.ShowCorridor;
inline bool& ShowCorridorInLegend = SharedSettings.ShowCorridorInLegend;
inline QString& LimitsDirectory = SharedSettings.LimitsDirectory;
inline QString& Limits_RD_Directory = SharedSettings.Limits_RD_Directory;
inline int& LimitColumnNumber = SharedSettings.LimitColumnNumber;
inline int& LimitRowNumber = SharedSettings.LimitRowNumber;
inline int& Limit_RD_ColumnNumber = SharedSettings.Limit_RD_ColumnNumber;
inline int& Limit_RD_RowNumber = SharedSettings.Limit_RD_RowNumber;
inline int& Dimention = SharedSettings.Dimention;
inline int& RefreshTime = SharedSettings.RefreshTime;  // seconds
inline int& SlideShowTime = SharedSettings.SlideShowTime;
inline int& ColorFact = SharedSettings.ColorFact;
inline int& ColorPPP = SharedSettings.ColorPPP;
inline int& ColorRD = SharedSettings.ColorRD;
inline int& ColorCor = SharedSettings.ColorCor;
inline int& ColorPerebor = SharedSettings.ColorPerebor;
inline int& ColorHalfPerebor = SharedSettings.ColorHalfPerebor;
inline int& ColorIncomplete = SharedSettings.ColorIncomplete;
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
// The settings as a table of registry values with their variables, orders
// and controls; the stores and the shared dialogs are built from it.
const settings::Table& SettingsTable();

// Whether `typeInterval` is an interval length the program works with (1 or
// 3 minutes); anything else counts as not chosen.
bool IsIntervalType(int typeInterval);

}  // namespace interval
