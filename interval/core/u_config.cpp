#include "u_config.h"

#include "common/core/connection_settings.h"
#include "common/core/settings_table.h"

namespace interval {

bool Stairs_avg = false;
bool Marks_avg = false;
int ColorAVG = 0;
int TypeInterval = 0;
int DimFact = 0;
int DimPrognoz = 0;
int DimAvg = 0;
bool UseSound = false;

QString DbPath;
bool WithBypass = false;
QString SoundFileName;

const QString kSettingsKey = QStringLiteral("\\Software\\Korvane\\vemta_Kvadrol3");

namespace {

// The values from this place of the read order on are read after the
// folders got their fallback.
constexpr int kReadAfterFolders = 33;

// This edition's own values, with their places in its orders.
settings::Table OwnRows() {
    using settings::Control;
    return {
        {"Stairs_avg", &Stairs_avg, false, {4, 4, 4}, {Control::CheckBox, "cb_stairs_avg", 7}},
        {"Marks_avg", &Marks_avg, false, {5, 5, 5}, {Control::CheckBox, "cb_marks_avg", 6}},
        {"ColorAVG",
         &ColorAVG,
         0x00FF00,
         {38, 31, 20},
         {Control::LineColour, "avg", 6, "Средняя мощность"}},
        {"TypeInterval", &TypeInterval, 0, {39, 33, 33}},
        {"DimFact", &DimFact, 0, {40, 34, 34}, {Control::SpinEdit, "SpinEdit3"}},
        {"DimPrognoz", &DimPrognoz, 0, {41, 35, 35}, {Control::SpinEdit, "SpinEdit4"}},
        // One registry value, whatever the letter case it is stored in.
        {"DimAVG", &DimAvg, 0, {42, 36, 36}, {Control::SpinEdit, "SpinEdit5"}, "DimAvg"},
        {"UseSound", &UseSound, true, {43, 37, 37}, {Control::CheckBox, "cb_use_sound", 8}},
    };
}

}  // namespace

const settings::Table& SettingsTable() {
    static const settings::Table table = [] {
        settings::Table rows = settings::SharedRows(settings::Edition::Interval, SharedSettings);
        for (settings::Setting& own : OwnRows()) {
            rows.push_back(own);
        }
        return rows;
    }();
    return table;
}

void LoadSettings() {
    settings::Load(kSettingsKey, SettingsTable(), kReadAfterFolders);
    DbPath = conn::ReadDbPath();
}

void SaveSettings() {
    settings::Save(kSettingsKey, SettingsTable());
}

void ClearSettings() {
    settings::ClearAll(SettingsTable());
    DbPath.clear();
    WithBypass = false;
    SoundFileName.clear();
}

bool IsIntervalType(int typeInterval) {
    return typeInterval == 1 || typeInterval == 3;
}

}  // namespace interval
