#include "u_config.h"

#include "common/core/connection_settings.h"
#include "common/core/settings_table.h"

namespace hourly {

int ColorTemperature = 0;

bool WithBypass = false;
QString DbPath;

const QString kSettingsKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol");

const settings::Table& SettingsTable() {
    static const settings::Table table = [] {
        settings::Table rows = settings::SharedRows(settings::Edition::Hourly, SharedSettings);
        rows.push_back({"ColorTemperature",
                        &ColorTemperature,
                        0xFF0000,
                        {36, 36, 36},
                        {settings::Control::LineColour, "temperature", 7, "Температура"}});
        return rows;
    }();
    return table;
}

void LoadSettings() {
    settings::Load(kSettingsKey, SettingsTable());
    DbPath = conn::ReadDbPath();
}

void SaveSettings() {
    settings::Save(kSettingsKey, SettingsTable());
}

void ClearSettings() {
    settings::ClearAll(SettingsTable());
    WithBypass = false;
    DbPath.clear();
}

}  // namespace hourly
