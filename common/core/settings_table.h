#pragma once

#include <QString>
#include <variant>
#include <vector>

namespace platform {
class Registry;
}

// A settings store as a table: one registry value per row, with the program
// variable it fills (none for values that are only given a default) and the
// default written when the value is missing (none for a value that gets no
// default). Both monitors keep their settings this way, each under its key.
namespace settings {

struct Setting {
    const char* name;
    std::variant<bool*, int*, QString*, std::monostate> variable;
    std::variant<bool, int, QString, std::monostate> byDefault;
};
using Table = std::vector<Setting>;

// Writes the default of every row that has one and whose value is missing, in
// the table's order.
void WriteMissingDefaults(platform::Registry& reg, const Table& table);
// Reads every row that has a variable; registry errors pass to the caller.
void ReadAll(platform::Registry& reg, const Table& table);
// Writes every row that has a variable.
void WriteAll(platform::Registry& reg, const Table& table);
// Every variable back to false, 0 or empty text.
void ClearAll(const Table& table);
// The variable of the row with the value name `name` (compared without
// case, as the registry does); throws platform::Error when the table has no
// such variable of that kind.
bool* BoolVariable(const Table& table, const char* name);
int* IntVariable(const Table& table, const char* name);

}  // namespace settings
