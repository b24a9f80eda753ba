#pragma once

#include <QString>

#include "settings_table.h"

// The settings both monitors keep under the same registry value names, each
// edition under its own key and in its own globals of these names (which
// refer to the edition's SharedSettings). The table rows of these values are
// described once here, with each edition's default and orders.
namespace settings {

enum class Edition { Hourly, Interval };

struct SharedValues {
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
    // Read by the hourly monitor only; the interval edition just writes
    // their defaults and has no globals of these names.
    QString TemperatureDirectory;
    int TempColumnNumber = 0;
    int TempRowNumber = 0;
    int ColorHalfHour = 0;
};

// The rows of the values both editions keep, for `edition`, bound to its
// `values` (only those the edition reads and saves).
Table SharedRows(Edition edition, SharedValues& values);

}  // namespace settings
