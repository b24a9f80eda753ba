#include "settings_table.h"

#include "platform/core/errors.h"
#include "platform/core/registry.h"

namespace settings {

namespace {

QString NameOf(const Setting& s) {
    return QString::fromLatin1(s.name);
}

void WriteDefault(platform::Registry& reg, const Setting& s) {
    if (const bool* b = std::get_if<bool>(&s.byDefault)) {
        reg.WriteBool(NameOf(s), *b);
    } else if (const int* i = std::get_if<int>(&s.byDefault)) {
        reg.WriteInteger(NameOf(s), *i);
    } else if (const QString* t = std::get_if<QString>(&s.byDefault)) {
        reg.WriteString(NameOf(s), *t);
    }
}

template <class T>
T* VariableOf(const Table& table, const char* name) {
    for (const Setting& s : table) {
        if (QString::compare(NameOf(s), QLatin1String(name), Qt::CaseInsensitive) == 0) {
            if (T* const* variable = std::get_if<T*>(&s.variable)) {
                return *variable;
            }
        }
    }
    throw platform::Error(QStringLiteral("No setting %1").arg(QLatin1String(name)));
}

}  // namespace

bool* BoolVariable(const Table& table, const char* name) {
    return VariableOf<bool>(table, name);
}

int* IntVariable(const Table& table, const char* name) {
    return VariableOf<int>(table, name);
}

void WriteMissingDefaults(platform::Registry& reg, const Table& table) {
    for (const Setting& s : table) {
        if (!std::holds_alternative<std::monostate>(s.byDefault) && !reg.ValueExists(NameOf(s))) {
            WriteDefault(reg, s);
        }
    }
}

void ReadAll(platform::Registry& reg, const Table& table) {
    for (const Setting& s : table) {
        if (bool* const* b = std::get_if<bool*>(&s.variable)) {
            **b = reg.ReadBool(NameOf(s));
        } else if (int* const* i = std::get_if<int*>(&s.variable)) {
            **i = reg.ReadInteger(NameOf(s));
        } else if (QString* const* t = std::get_if<QString*>(&s.variable)) {
            **t = reg.ReadString(NameOf(s));
        }
    }
}

void WriteAll(platform::Registry& reg, const Table& table) {
    for (const Setting& s : table) {
        if (bool* const* b = std::get_if<bool*>(&s.variable)) {
            reg.WriteBool(NameOf(s), **b);
        } else if (int* const* i = std::get_if<int*>(&s.variable)) {
            reg.WriteInteger(NameOf(s), **i);
        } else if (QString* const* t = std::get_if<QString*>(&s.variable)) {
            reg.WriteString(NameOf(s), **t);
        }
    }
}

void ClearAll(const Table& table) {
    for (const Setting& s : table) {
        if (bool* const* b = std::get_if<bool*>(&s.variable)) {
            **b = false;
        } else if (int* const* i = std::get_if<int*>(&s.variable)) {
            **i = 0;
        } else if (QString* const* t = std::get_if<QString*>(&s.variable)) {
            (*t)->clear();
        }
    }
}

}  // namespace settings
