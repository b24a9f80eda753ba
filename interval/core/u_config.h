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
// RefreshTime in seconds; DrawTemperature and DrawLastHour are kept, nothing
// here consults them.
#include "common/core/shared_setting_names.h"
extern bool Stairs_avg;
extern bool Marks_avg;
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
