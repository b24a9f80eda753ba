#pragma once

#include <vector>

#include "color_rows.h"
#include "platform/modal_form.h"

class QGroupBox;
class QToolButton;

namespace hourly {

// The colours of the chart lines and of the highlighted table cells. The
// swatches hold the choice while the dialog is open; OK stores them into the
// colour settings, Cancel (or the close box) keeps the settings as they were.
class Tf_lines_param : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_lines_param(QWidget* parent = nullptr);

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
    ColorSwatch* p_halfhour = nullptr;
    ColorSwatch* p_temperature = nullptr;
    ColorSwatch* p_perebor = nullptr;
    ColorSwatch* p_halfperebor = nullptr;
    QToolButton* btn_fact = nullptr;
    QToolButton* btn_ppp = nullptr;
    QToolButton* btn_cor = nullptr;
    QToolButton* btn_rd = nullptr;
    QToolButton* btn_incomplete = nullptr;
    QToolButton* btn_halfhour = nullptr;
    QToolButton* btn_temperature = nullptr;
    QToolButton* btn_perebor = nullptr;
    QToolButton* btn_halfperebor = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;
    ColorChooser* CD = nullptr;

  private:
    // A swatch and the colour setting it shows.
    struct SwatchSetting {
        ColorSwatch* swatch;
        int* setting;
    };
    std::vector<SwatchSetting> SwatchSettings() const;
};

extern Tf_lines_param* f_lines_param;

}  // namespace hourly
