// The settings the dialogs edit find their controls by name, in both
// editions: a control a setting names that the dialog lacks is refused, not
// passed over.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCheckBox>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "common/core/settings_table.h"
#include "dialogs/line_colours_base.h"
#include "dialogs/settings_dialog_base.h"
#include "hourly/core/u_config.h"
#include "hourly/u_lines_param.h"
#include "hourly/u_settings.h"
#include "interval/core/u_config.h"
#include "interval/u_lines_param.h"
#include "interval/u_settings.h"
#include "platform/core/errors.h"
#include "platform/spin_edit.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// The dialogs of one edition, made on a settings store.
struct EditionDialogs {
    const char* name;
    const settings::Store& (*store)();
    std::function<std::unique_ptr<dialogs::SettingsDialogBase>(const settings::Store&)> settings;
    std::function<std::unique_ptr<dialogs::LineColoursDialogBase>(const settings::Store&)>
        lineColours;
    // How many values the settings dialog edits with a check box, a spin edit
    // or the unit choice.
    int controls;
};

const EditionDialogs kEditions[] = {
    {"hourly", hourly::SettingsStore,
     [](const settings::Store& s) { return std::make_unique<hourly::Tf_settings>(nullptr, s); },
     [](const settings::Store& s) { return std::make_unique<hourly::Tf_lines_param>(nullptr, s); },
     13},
    {"interval", interval::SettingsStore,
     [](const settings::Store& s) { return std::make_unique<interval::Tf_settings>(nullptr, s); },
     [](const settings::Store& s) {
         return std::make_unique<interval::Tf_lines_param>(nullptr, s);
     },
     18},
};

// `store` with the control of the value `value` named `control`.
settings::Store Renamed(const settings::Store& store, const char* value, const char* control) {
    settings::Table rows = store.Rows();
    for (settings::Setting& row : rows) {
        if (qstrcmp(row.name, value) == 0) {
            row.editor.name = control;
        }
    }
    return settings::Store(store.Key(), rows, store.OrderLists());
}

// The values the settings dialog edits with a check box, a spin edit or the
// unit choice.
std::vector<const settings::Setting*> SettingsDialogValues(const settings::Store& store) {
    std::vector<const settings::Setting*> values;
    for (settings::Control kind :
         {settings::Control::CheckBox, settings::Control::SpinEdit, settings::Control::Choice}) {
        for (const settings::Setting* s : store.Edited(kind)) {
            values.push_back(s);
        }
    }
    return values;
}

// The values of `store` whose control `dialog` lacks, as one line.
std::string Missing(const QWidget& dialog, const settings::Store& store) {
    return dialogs::MissingControls(dialog, store).join(QStringLiteral(", ")).toStdString();
}

std::vector<const settings::Setting*> ColourRows(const settings::Store& store) {
    std::vector<const settings::Setting*> rows = store.Edited(settings::Control::LineColour);
    for (const settings::Setting* s : store.Edited(settings::Control::DataColour)) {
        rows.push_back(s);
    }
    return rows;
}

TEST(SettingsControls, EveryValueTheSettingsDialogEditsHasItsControl) {
    for (const EditionDialogs& e : kEditions) {
        const settings::Store& store = e.store();
        const auto dialog = e.settings(store);
        EXPECT_EQ(Missing(*dialog, store), "") << e.name;
        const std::vector<const settings::Setting*> values = SettingsDialogValues(store);
        EXPECT_EQ(static_cast<int>(values.size()), e.controls) << e.name;
        for (const settings::Setting* s : values) {
            const QByteArray misspelt = QByteArray(s->editor.name) + "_";
            EXPECT_EQ(Missing(*dialog, Renamed(store, s->name, misspelt)),
                      std::string(s->name) + " (" + misspelt.toStdString() + ")")
                << e.name;
        }
    }
}

// Shown, a dialog that lacks a control of its settings refuses in the
// error box, naming the value and the control, and sets no control.
TEST(SettingsControls, ADialogWithoutTheControlOfAValueRefusesToShow) {
    for (const EditionDialogs& e : kEditions) {
        MessageCapture messages;
        const settings::Store misspelt = Renamed(e.store(), "ShowRD", "cb_show_rd_");
        const auto dialog = e.settings(misspelt);
        dialog->cb_show_rd->setChecked(true);
        dialog->SpinEdit2->SetValue(7);
        dialog->show();
        dialog->close();
        ASSERT_EQ(messages.messages().size(), 1u) << e.name;
        EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(messages.texts()[0].toStdString(),
                  "The settings dialog has no control for: ShowRD (cb_show_rd_)")
            << e.name;
        EXPECT_EQ(dialog->SpinEdit2->Value(), 7) << e.name;
    }
}

// Each colour row of the line-colour dialog is one that the dialog names:
// a row whose name is misspelt in the settings is refused when the dialog is
// made.
TEST(LineColourControls, EveryColourRowIsOneTheDialogNames) {
    for (const EditionDialogs& e : kEditions) {
        const settings::Store& store = e.store();
        EXPECT_NO_THROW(e.lineColours(store)) << e.name;
        for (const settings::Setting* s : ColourRows(store)) {
            const QByteArray misspelt = QByteArray(s->editor.name) + "_";
            try {
                e.lineColours(Renamed(store, s->name, misspelt));
                ADD_FAILURE() << e.name << ": " << s->name << " misspelt, yet accepted";
            } catch (const platform::Error& error) {
                EXPECT_EQ(error.text().toStdString(),
                          std::string("No colour row ") + s->editor.name)
                    << e.name;
            }
        }
    }
}

}  // namespace
