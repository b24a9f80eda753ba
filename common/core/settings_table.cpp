#include "settings_table.h"

#include <algorithm>

#include "platform/core/process.h"
#include "platform/core/registry.h"

namespace settings {

namespace {

int PositionIn(const Setting& s, Step step) {
    switch (step) {
        case Step::Defaults:
            return std::holds_alternative<std::monostate>(s.byDefault) ? 0 : s.order.defaults;
        case Step::Read:
            return std::holds_alternative<std::monostate>(s.variable) ? 0 : s.order.read;
        case Step::Save:
            return std::holds_alternative<std::monostate>(s.variable) ? 0 : s.order.save;
    }
    return 0;
}

QString NameIn(const Setting& s, Step step) {
    return QString::fromLatin1(step != Step::Defaults && s.readAs != nullptr ? s.readAs : s.name);
}

void WriteDefault(platform::Registry& reg, const Setting& s) {
    const QString name = NameIn(s, Step::Defaults);
    if (const bool* b = std::get_if<bool>(&s.byDefault)) {
        reg.WriteBool(name, *b);
    } else if (const int* i = std::get_if<int>(&s.byDefault)) {
        reg.WriteInteger(name, *i);
    } else if (const QString* t = std::get_if<QString>(&s.byDefault)) {
        reg.WriteString(name, *t);
    }
}

void Read(const platform::Registry& reg, const Setting& s) {
    const QString name = NameIn(s, Step::Read);
    if (bool* const* b = std::get_if<bool*>(&s.variable)) {
        **b = reg.ReadBool(name);
    } else if (int* const* i = std::get_if<int*>(&s.variable)) {
        **i = reg.ReadInteger(name);
    } else if (QString* const* t = std::get_if<QString*>(&s.variable)) {
        **t = reg.ReadString(name);
    }
}

void Write(platform::Registry& reg, const Setting& s) {
    const QString name = NameIn(s, Step::Save);
    if (bool* const* b = std::get_if<bool*>(&s.variable)) {
        reg.WriteBool(name, **b);
    } else if (int* const* i = std::get_if<int*>(&s.variable)) {
        reg.WriteInteger(name, **i);
    } else if (QString* const* t = std::get_if<QString*>(&s.variable)) {
        reg.WriteString(name, **t);
    }
}

void FillEmptyFolders(const Table& table) {
    const QString programFolder = platform::ProgramFolder();
    for (const Setting* s : InOrder(table, Step::Read)) {
        if (QString* const* folder = std::get_if<QString*>(&s->variable)) {
            if ((*folder)->isEmpty()) {
                **folder = programFolder;
            }
        }
    }
}

}  // namespace

std::vector<const Setting*> InOrder(const Table& table, Step step) {
    std::vector<const Setting*> rows;
    for (const Setting& s : table) {
        if (PositionIn(s, step) > 0) {
            rows.push_back(&s);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [step](const Setting* a, const Setting* b) {
        return PositionIn(*a, step) < PositionIn(*b, step);
    });
    return rows;
}

QStringList NamesInOrder(const Table& table, Step step) {
    QStringList names;
    for (const Setting* s : InOrder(table, step)) {
        names << NameIn(*s, step);
    }
    return names;
}

void Load(const QString& key, const Table& table, int firstReadAfterFolders) {
    platform::Registry reg;
    reg.OpenKey(key, true);
    for (const Setting* s : InOrder(table, Step::Defaults)) {
        if (!reg.ValueExists(NameIn(*s, Step::Defaults))) {
            WriteDefault(reg, *s);
        }
    }
    const std::vector<const Setting*> reads = InOrder(table, Step::Read);
    const auto afterFolders =
        std::find_if(reads.begin(), reads.end(), [firstReadAfterFolders](const Setting* s) {
            return s->order.read >= firstReadAfterFolders;
        });
    std::for_each(reads.begin(), afterFolders, [&reg](const Setting* s) { Read(reg, *s); });
    FillEmptyFolders(table);
    std::for_each(afterFolders, reads.end(), [&reg](const Setting* s) { Read(reg, *s); });
}

void Save(const QString& key, const Table& table) {
    platform::Registry reg;
    reg.OpenKey(key, true);
    for (const Setting* s : InOrder(table, Step::Save)) {
        Write(reg, *s);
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
