/*
 * Implements the settings Store and the helpers its steps share. The constructor checks the orders
 * against the rows and throws when it finds any fault, so every name in the orders of a
 * constructed store is one of its rows. Load, Save and Edited then walk the order lists, look each
 * name up in the rows without regard to letter case, and act on whichever alternative the row's
 * variable or default variant holds. Load writes the missing defaults before it reads anything, so
 * the reads find a value for every row that has a default. NamesInOrder hands out the same lists
 * that the steps walk.
 */
#include "settings_table.h"

#include <initializer_list>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"

namespace settings {

namespace {

// Each byte of a name becomes one character (Latin-1). Row names and order names are compared only
// after this conversion.
QString Text(const char* name) {
    return QString::fromLatin1(name);
}

// A variable or default counts as absent only when the variant holds std::monostate.
bool HasVariable(const Setting& s) {
    return !std::holds_alternative<std::monostate>(s.variable);
}

bool HasDefault(const Setting& s) {
    return !std::holds_alternative<std::monostate>(s.byDefault);
}

bool HasControl(const Setting& s) {
    return s.editor.control != Control::None;
}

// Whether `variable` is what a control of `kind` edits.
bool Edits(Control kind, const Variable& variable) {
    // A check box edits a bool*, and every other kind is taken to edit an int*. For example, a
    // Choice row bound to a QString* is refused.
    return kind == Control::CheckBox ? std::holds_alternative<bool*>(variable)
                                     : std::holds_alternative<int*>(variable);
}

void WriteDefault(platform::Registry& reg, const QString& name, const Value& byDefault) {
    // A monostate default matches no branch and writes nothing. NeedsDefault keeps such rows out
    // of the defaults order.
    if (const bool* b = std::get_if<bool>(&byDefault)) {
        reg.WriteBool(name, *b);
    } else if (const int* i = std::get_if<int>(&byDefault)) {
        reg.WriteInteger(name, *i);
    } else if (const QString* t = std::get_if<QString>(&byDefault)) {
        reg.WriteString(name, *t);
    }
}

void Read(const platform::Registry& reg, const QString& name, const Variable& variable) {
    // Assigns through the pointer the variant holds, so the program's own global changes in place.
    // A monostate variable reads nothing.
    if (bool* const* b = std::get_if<bool*>(&variable)) {
        **b = reg.ReadBool(name);
    } else if (int* const* i = std::get_if<int*>(&variable)) {
        **i = reg.ReadInteger(name);
    } else if (QString* const* t = std::get_if<QString*>(&variable)) {
        **t = reg.ReadString(name);
    }
}

void Write(platform::Registry& reg, const QString& name, const Variable& variable) {
    // Mirrors Read: writes the pointed-to value under the name as the save order spells it.
    if (bool* const* b = std::get_if<bool*>(&variable)) {
        reg.WriteBool(name, **b);
    } else if (int* const* i = std::get_if<int*>(&variable)) {
        reg.WriteInteger(name, **i);
    } else if (QString* const* t = std::get_if<QString*>(&variable)) {
        reg.WriteString(name, **t);
    }
}

// The rules of the orders (Store::Rule).
const char* NeedsDefault(const Setting& s) {
    // A rule returns nullptr to accept a row. Otherwise it returns a reason that OrderFaults
    // places after the name, e.g. "defaults: Percent has no default".
    return HasDefault(s) ? nullptr : "has no default";
}

const char* NeedsVariable(const Setting& s) {
    return HasVariable(s) ? nullptr : "has no variable";
}

const char* NeedsControlAndVariable(const Setting& s) {
    // A missing control is reported first, so a row that lacks both the control and the variable
    // gets only that message.
    if (!HasControl(s)) {
        return "has no control";
    }
    return Edits(s.editor.control, s.variable) ? nullptr : "has no variable of its control's kind";
}

const char* NeedsControl(const Setting& s) {
    return HasControl(s) ? nullptr : "has no control";
}

// The names of `lists`, one list after the other.
QStringList NameList(std::initializer_list<Names> lists) {
    // Lists are joined without removing duplicates. A name that stands in both read and
    // readAfterFolders therefore appears twice and is reported as standing twice in "read".
    QStringList texts;
    for (Names list : lists) {
        for (const char* name : list) {
            texts << Text(name);
        }
    }
    return texts;
}

}  // namespace

Store::Store(QString key, Table rows, Orders orders)
    : key_(std::move(key)), rows_(std::move(rows)), orders_(orders) {
    // All faults are gathered before throwing and joined with "; ". One exception therefore names
    // every problem, e.g. "Settings K: Stairs is two rows; save: Marks is missing".
    const QStringList faults = Faults();
    if (!faults.isEmpty()) {
        throw platform::Error(
            QStringLiteral("Settings %1: %2").arg(key_, faults.join(QStringLiteral("; "))));
    }
}

const Setting* Store::Find(const QString& name) const {
    // A linear scan where the first match wins. The constructor refuses rows whose names differ
    // only in case, so at most one row can match.
    for (const Setting& s : rows_) {
        if (name.compare(Text(s.name), Qt::CaseInsensitive) == 0) {
            return &s;
        }
    }
    return nullptr;
}

const Setting& Store::Row(const char* name) const {
    // Every name in the orders was checked by the constructor, so the lookups made by Load, Save
    // and Edited find their rows.
    if (const Setting* s = Find(Text(name))) {
        return *s;
    }
    throw platform::Error(QStringLiteral("Settings %1: %2 is no setting").arg(key_, Text(name)));
}

QStringList Store::Faults() const {
    QStringList faults;
    QStringList names;
    for (const Setting& s : rows_) {
        // A name is reported at each repeat: three rows spelled alike give two faults.
        if (names.contains(Text(s.name), Qt::CaseInsensitive)) {
            faults << QStringLiteral("%1 is two rows").arg(Text(s.name));
        }
        names << Text(s.name);
    }
    const Orders& o = orders_;
    // read and readAfterFolders are checked as one list, so a name may stand in only one of them.
    faults << OrderFaults(QStringLiteral("defaults"), NameList({o.defaults}), NeedsDefault)
           << OrderFaults(QStringLiteral("read"), NameList({o.read, o.readAfterFolders}),
                          NeedsVariable)
           << OrderFaults(QStringLiteral("save"), NameList({o.save}), NeedsVariable)
           << OrderFaults(QStringLiteral("edited"), NameList({o.edited}), NeedsControlAndVariable)
           << OrderFaults(QStringLiteral("not in dialogs"), NameList({o.notInDialogs}),
                          NeedsControl);
    // The reverse check: each row must stand in every order it belongs to.
    for (const Setting& s : rows_) {
        faults << LeftOut(s);
    }
    return faults;
}

QStringList Store::OrderFaults(const QString& order, const QStringList& names, Rule rule) const {
    QStringList faults;
    // names.mid(0, i) holds the names before position i. Only later occurrences are reported as
    // standing twice, and the rule is applied only to a name's first occurrence. A name that is no
    // row is reported at every occurrence.
    for (int i = 0; i < names.size(); ++i) {
        const Setting* row = Find(names[i]);
        if (row == nullptr) {
            faults << QStringLiteral("%1: %2 is no setting").arg(order, names[i]);
        } else if (names.mid(0, i).contains(names[i], Qt::CaseInsensitive)) {
            faults << QStringLiteral("%1: %2 stands twice").arg(order, names[i]);
        } else if (const char* why = rule(*row)) {
            faults << QStringLiteral("%1: %2 %3").arg(order, names[i], Text(why));
        }
    }
    return faults;
}

QStringList Store::LeftOut(const Setting& s) const {
    const QString name = Text(s.name);
    const auto lacks = [&name](const QStringList& names) {
        return !names.contains(name, Qt::CaseInsensitive);
    };
    const Orders& o = orders_;
    QStringList faults;
    if (HasDefault(s) && lacks(NameList({o.defaults}))) {
        faults << QStringLiteral("defaults: %1 is missing").arg(name);
    }
    if (HasVariable(s) && lacks(NameList({o.read, o.readAfterFolders}))) {
        faults << QStringLiteral("read: %1 is missing").arg(name);
    }
    if (HasVariable(s) && lacks(NameList({o.save}))) {
        faults << QStringLiteral("save: %1 is missing").arg(name);
    }
    // The two lacks results are equal when the row stands in both lists or in neither. A row with
    // a control must stand in exactly one of them, so a check box listed in both edited and
    // notInDialogs is a fault.
    if (HasControl(s) && lacks(NameList({o.edited})) == lacks(NameList({o.notInDialogs}))) {
        faults << QStringLiteral("%1 is to be either edited or left out of the dialogs").arg(name);
    }
    return faults;
}

std::vector<const Setting*> Store::Edited(Control kind) const {
    // Keeps the order of the edited list. The pointers point into rows_, which nothing changes
    // after construction.
    std::vector<const Setting*> rows;
    for (const char* name : orders_.edited) {
        const Setting& s = Row(name);
        if (s.editor.control == kind) {
            rows.push_back(&s);
        }
    }
    return rows;
}

void Store::Load() const {
    platform::Registry reg;
    reg.OpenKey(key_, true);
    // Defaults are written before any read. On a first run with an empty key, the reads then get
    // the defaults back.
    for (const char* name : orders_.defaults) {
        if (!reg.ValueExists(Text(name))) {
            WriteDefault(reg, Text(name), Row(name).byDefault);
        }
    }
    for (const char* name : orders_.read) {
        Read(reg, Text(name), Row(name).variable);
    }
    const QString programFolder = platform::ProgramFolder();
    // The fill runs over every row, not only the rows just read. A text variable left empty by its
    // read, or never read, gets the program folder.
    for (const Setting& s : rows_) {
        if (QString* const* folder = std::get_if<QString*>(&s.variable)) {
            if ((*folder)->isEmpty()) {
                **folder = programFolder;
            }
        }
    }
    // A read here overwrites any program folder the fill gave the variable, so the registry's
    // value stays even if it is empty.
    for (const char* name : orders_.readAfterFolders) {
        Read(reg, Text(name), Row(name).variable);
    }
}

void Store::Save() const {
    platform::Registry reg;
    reg.OpenKey(key_, true);
    // Only the save order is written. Rows with just a default are never written back.
    for (const char* name : orders_.save) {
        Write(reg, Text(name), Row(name).variable);
    }
}

void Store::ClearAll() const {
    // Covers every row with a variable, whatever the orders, and skips monostate rows. Nothing
    // reaches the registry until Save.
    for (const Setting& s : rows_) {
        if (bool* const* b = std::get_if<bool*>(&s.variable)) {
            **b = false;
        } else if (int* const* i = std::get_if<int*>(&s.variable)) {
            **i = 0;
        } else if (QString* const* t = std::get_if<QString*>(&s.variable)) {
            (*t)->clear();
        }
    }
}

QStringList NamesInOrder(const Store& store, Step step) {
    const Orders& o = store.OrderLists();
    switch (step) {
        case Step::Defaults:
            return NameList({o.defaults});
        // Read joins both read lists in the order Load reads them, without the folder fill that
        // falls between them.
        case Step::Read:
            return NameList({o.read, o.readAfterFolders});
        case Step::Save:
            return NameList({o.save});
    }
    // Reached only for a value outside the enum.
    return {};
}

}  // namespace settings
