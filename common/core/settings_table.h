#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <variant>
#include <vector>

// A settings store: a table with one registry value per row (the program
// variable it fills, the default written when the value is missing, the
// control of a dialog that edits it) and the orders in which its steps take
// the values, each a list of value names. Both monitors keep their settings
// this way, each under its own key.
namespace settings {

using Variable = std::variant<bool*, int*, QString*, std::monostate>;
using Value = std::variant<bool, int, QString, std::monostate>;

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
    const char* caption = nullptr;  // colours: the row's caption
};

struct Setting {
    const char* name;
    Variable variable;  // none: the value only gets its default
    Value byDefault;    // none: no default is written
    Editor editor = {};
};
using Table = std::vector<Setting>;

// Value names, each as the step that takes them spells it: value names are
// not case-sensitive, as in the registry, so one row may be written under
// one spelling and read under another.
using Names = std::span<const char* const>;

// The orders of a store; each list lives as long as the store (they are
// constants of the edition).
struct Orders {
    // Writing the missing defaults at start.
    Names defaults;
    // Reading the variables at start; the empty folders then get the program
    // folder, and only then are the values of `readAfterFolders` read.
    Names read;
    Names readAfterFolders;
    // Writing the variables back.
    Names save;
    // The values the edition's dialogs edit, in the order they show them:
    // the general settings' check boxes in the order they are set (their
    // click handlers run on each change), its spin edits and unit choice,
    // the colour rows from top to bottom.
    Names edited;
    // The values with a control (in the other edition's dialogs) that no
    // dialog of this edition edits.
    Names notInDialogs;
};

// The steps of a store, each in its own order.
enum class Step { Defaults, Read, Save };

class Store {
  public:
    // Checks the orders against the rows and throws platform::Error naming
    // every fault: a name that is no row, or that stands twice in an order;
    // a row with a default that the defaults leave out, or one with a
    // variable that the reading or the saving leaves out (and the reverse);
    // a row with a control that is neither edited nor said to be left out of
    // the dialogs, an edited row without a variable of its control's kind.
    Store(QString key, Table rows, Orders orders);

    const QString& Key() const { return key_; }
    const Table& Rows() const { return rows_; }
    const Orders& OrderLists() const { return orders_; }

    // The edited rows of controls of `kind`, in the order of the dialog.
    std::vector<const Setting*> Edited(Control kind) const;

    // Opens the key (creating it), writes the missing defaults, reads the
    // variables, and fills every empty text setting (all are folders) with
    // the program folder before the rows read after the folders. Registry
    // errors pass to the caller.
    void Load() const;
    // Writes every variable in the save order.
    void Save() const;
    // Every variable back to false, 0 or empty text.
    void ClearAll() const;

  private:
    // The row named `name`, whatever its letter case; nullptr for none.
    const Setting* Find(const QString& name) const;
    const Setting& Row(const char* name) const;
    // Why a row does not belong in an order; nullptr when it does.
    using Rule = const char* (*)(const Setting&);
    QStringList Faults() const;
    // The faults of the order `order` of `names`: names that are no row,
    // names that stand twice, rows that `rule` refuses.
    QStringList OrderFaults(const QString& order, const QStringList& names, Rule rule) const;
    // The orders that leave `row` out although it belongs in them.
    QStringList LeftOut(const Setting& row) const;

    QString key_;
    Table rows_;
    Orders orders_;
};

// The value names of `store`'s `step`, in order.
QStringList NamesInOrder(const Store& store, Step step);

}  // namespace settings
