#pragma once

#include <QString>

#include "settings_table.h"

// The settings both monitors keep under the same registry value names, each
// edition under its own key and in its own globals of these names. The table
// rows of these values are described once here, with each edition's default.
namespace settings {

enum class Edition { Hourly, Interval };

// An edition's globals of the values both keep; those it does not read stay
// null (it only writes their defaults).
struct SharedVariables {
    bool* AutoRefresh = nullptr;
    bool* Stairs = nullptr;
    bool* Marks = nullptr;
    bool* DrawTemperature = nullptr;
    bool* DrawFullHour = nullptr;
    bool* DrawTitle = nullptr;
    bool* DrawLastHour = nullptr;
    bool* SlideShow = nullptr;
    bool* OneFileLimit = nullptr;
    bool* ShowRD = nullptr;
    bool* FullLegendName = nullptr;
    bool* ShowCorridor = nullptr;
    bool* ShowCorridorInLegend = nullptr;
    QString* LimitsDirectory = nullptr;
    QString* TemperatureDirectory = nullptr;
    int* TempColumnNumber = nullptr;
    int* TempRowNumber = nullptr;
    int* LimitColumnNumber = nullptr;
    int* LimitRowNumber = nullptr;
    int* Limit_RD_ColumnNumber = nullptr;
    int* Limit_RD_RowNumber = nullptr;
    int* Dimention = nullptr;
    int* RefreshTime = nullptr;
    int* SlideShowTime = nullptr;
    int* ColorFact = nullptr;
    int* ColorPPP = nullptr;
    int* ColorRD = nullptr;
    int* ColorCor = nullptr;
    int* ColorPerebor = nullptr;
    int* ColorHalfPerebor = nullptr;
    int* ColorHalfHour = nullptr;
    int* ColorIncomplete = nullptr;
    QString* Limits_RD_Directory = nullptr;
};

// The rows of the values both editions keep, with `edition`'s defaults,
// bound to its `variables`.
Table SharedRows(Edition edition, const SharedVariables& variables);

}  // namespace settings
