#pragma once

#include <QString>
#include <QStringList>
#include <climits>
#include <variant>
#include <vector>

// A settings store as a table: one registry value per row, with the program
// variable it fills (none for values that are only given a default), the
// default written when the value is missing (none for a value that gets no
// default), where the value stands in the store's three orders and what a
// dialog needs to edit it. Both monitors keep their settings this way, each
// under its key.
namespace settings {

using Variable = std::variant<bool*, int*, QString*, std::monostate>;
using Value = std::variant<bool, int, QString, std::monostate>;

// The places of a value in the orders of its store, counted from 1; 0 where
// the store does not take the step for it. Positions may leave gaps.
struct Order {
    int defaults = 0;  // writing the missing defaults at start
    int read = 0;      // reading the variables at start
    int save = 0;      // writing the variables back
};

// The control of a dialog that edits a setting.
enum class Control {
    None,
    CheckBox,    // general settings: a check box
    SpinEdit,    // general settings: a spin edit
    Choice,      // general settings: a radio group, its item index
    LineColour,  // line colours: a row of the group "Цвет линий"
    DataColour,  // line colours: a row of the group "Цвет данных"
};
struct Editor {
    Control control = Control::None;
    // The control's object name; for a colour the row's name ("fact": swatch
    // p_fact, button btn_fact).
    const char* name = nullptr;
    // Check boxes: their place in the order the dialog sets them; colours:
    // the row's place in its group.
    int at = 0;
    const char* caption = nullptr;  // colours: the row's caption
};

struct Setting {
    const char* name;
    Variable variable;
    Value byDefault;
    Order order;
    Editor editor = {};
    // The name the variable is read and saved under, where it differs from
    // the name of its default (value names are not case-sensitive).
    const char* readAs = nullptr;
};
using Table = std::vector<Setting>;

// The steps of a store, each in its own order.
enum class Step { Defaults, Read, Save };

// The rows the store takes `step` for, in that step's order.
std::vector<const Setting*> InOrder(const Table& table, Step step);
// The value names of those rows, as the step uses them.
QStringList NamesInOrder(const Table& table, Step step);

// Opens `key` (creating it), writes the missing defaults, reads the
// variables, and fills every empty text setting (all are folders) with the
// program folder; the rows read from `firstReadAfterFolders` on are read
// only after that. Registry errors pass to the caller.
void Load(const QString& key, const Table& table, int firstReadAfterFolders = INT_MAX);
// Writes every variable the store saves, in the save order.
void Save(const QString& key, const Table& table);
// Every variable back to false, 0 or empty text.
void ClearAll(const Table& table);

}  // namespace settings
