#pragma once

#include <vector>

#include "color_rows.h"
#include "common/core/settings_table.h"
#include "platform/modal_form.h"

class QGridLayout;
class QGroupBox;
class QToolButton;

namespace dialogs {

// What the line-colour dialogs of both monitors share: the group "Цвет линий"
// with the rows of the consumption, plan, corridor, contract volume and
// incomplete data, then the edition's further lines; the group "Цвет данных"
// with the two highlights of the deviation; "Применить" and "Отмена". The
// swatches hold the choice while the dialog is open; OK stores them into the
// colour settings, Cancel (or the close box) keeps the settings as they were.
class LineColoursDialogBase : public platform::ModalForm {
    Q_OBJECT
  public:
    // A further row of "Цвет линий": its caption, the name of its swatch and
    // button ("avg": p_avg and btn_avg) and the registry value of its colour.
    struct FurtherLine {
        const char* caption;
        const char* name;
        const char* setting;
    };

    // The rows edit the colour variables of the edition's settings `table`,
    // found by their registry value names.
    LineColoursDialogBase(QWidget* parent, const settings::Table& table,
                          const std::vector<FurtherLine>& furtherLines);

    void FormShow() override;
    void btn_okClick();
    void btn_cancelClick();

    QGroupBox* GroupBox1 = nullptr;  // "Цвет линий"
    QGroupBox* GroupBox2 = nullptr;  // "Цвет данных"
    ColorSwatch* p_fact = nullptr;
    ColorSwatch* p_ppp = nullptr;
    ColorSwatch* p_cor = nullptr;
    ColorSwatch* p_rd = nullptr;
    ColorSwatch* p_incomplete = nullptr;
    ColorSwatch* p_perebor = nullptr;
    ColorSwatch* p_halfperebor = nullptr;
    QToolButton* btn_fact = nullptr;
    QToolButton* btn_ppp = nullptr;
    QToolButton* btn_cor = nullptr;
    QToolButton* btn_rd = nullptr;
    QToolButton* btn_incomplete = nullptr;
    QToolButton* btn_perebor = nullptr;
    QToolButton* btn_halfperebor = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;
    ColorChooser* CD = nullptr;

  protected:
    // The row of a further line by its name.
    const ColorRow& FurtherRow(const char* name) const;

  private:
    // A row's swatch and the colour setting it shows.
    struct SwatchSetting {
        ColorSwatch* swatch;
        int* setting;
    };
    ColorRow AddRow(QGridLayout* grid, const QString& caption, const QString& name, int* setting);

    std::vector<SwatchSetting> swatchSettings_;
    std::vector<std::pair<QString, ColorRow>> furtherRows_;
};

}  // namespace dialogs
