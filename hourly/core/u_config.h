#pragma once

#include <QString>

#include "common/core/shared_settings.h"

namespace hourly {

// Settings of the hourly monitor, one global per registry value of
// \Software\Korvane\vemta_Kvadrol. Colours are Windows colour values 0x00BBGGRR.
// The values the interval edition keeps alike live in SharedSettings; the
// globals of their names refer to them.

inline settings::SharedValues SharedSettings;
#include "common/core/shared_setting_names.h"  // RefreshTime in minutes
// Kept by the hourly monitor alone of the two.
inline QString& TemperatureDirectory = SharedSettings.TemperatureDirectory;
inline int& TempColumnNumber = SharedSettings.TempColumnNumber;
inline int& TempRowNumber = SharedSettings.TempRowNumber;
inline int& ColorHalfHour = SharedSettings.ColorHalfHour;
extern int ColorTemperature;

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
