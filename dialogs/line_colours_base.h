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
// with the two highlights of the deviation (the rows as the edition's settings
// table describes them); "Применить" and "Отмена". The
// swatches hold the choice while the dialog is open; OK stores them into the
// colour settings, Cancel (or the close box) keeps the settings as they were.
class LineColoursDialogBase : public platform::ModalForm {
    Q_OBJECT
  public:
    // A row for every colour the edition's `store` edits, each group in the
    // store's order; the rows edit those variables. Throws platform::Error
    // when a row that both editions have is missing.
    LineColoursDialogBase(QWidget* parent, const settings::Store& store);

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
    // A row by its name ("avg": p_avg and btn_avg); throws platform::Error
    // when there is none.
    const ColorRow& RowNamed(const char* name) const;

  private:
    // A row's swatch and the colour setting it shows.
    struct SwatchSetting {
        ColorSwatch* swatch;
        int* setting;
    };
    // The rows of `store` of the group `control`, added to `grid`.
    void AddRows(QGridLayout* grid, const settings::Store& store, settings::Control control);

    std::vector<SwatchSetting> swatchSettings_;
    std::vector<std::pair<QString, ColorRow>> rows_;
};

}  // namespace dialogs
