#pragma once

#include <QColor>
#include <QFrame>
#include <QObject>

// What the line-colour dialogs of both monitors are made of: rows of a
// caption, a colour swatch and a button that chooses the swatch's colour in
// one colour dialog the rows share.

class QColorDialog;
class QGridLayout;
class QLabel;
class QToolButton;

namespace dialogs {

// A flat panel (73 x 22 pixels) whose background shows a colour.
class ColorSwatch : public QFrame {
    Q_OBJECT
  public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

  private:
    QColor color_;
};

// The colour dialog `CD` the buttons of a dialog share. It opens on the
// colour chosen in it last while the program runs (black the first time), not
// on the swatch's colour.
class ColorChooser : public QObject {
    Q_OBJECT
  public:
    explicit ColorChooser(QWidget* parent);

    // Runs the colour dialog; on OK the swatch takes the chosen colour, on
    // Cancel nothing changes. True when a colour was chosen.
    bool Choose(ColorSwatch* swatch);

    QColorDialog* Dialog() const { return dialog_; }
    QColor LastColor() const { return last_; }

  private:
    QColorDialog* dialog_;
    QColor last_ = Qt::black;
};

// One row of a colour dialog.
struct ColorRow {
    QLabel* label = nullptr;
    ColorSwatch* swatch = nullptr;
    QToolButton* button = nullptr;
};

// Adds a row to `grid` (row `row`): the caption, the swatch named
// `swatchName` and the button named `buttonName`, whose click chooses the
// swatch's colour through `chooser`.
ColorRow AddColorRow(QGridLayout* grid, int row, const QString& caption, const QString& swatchName,
                     const QString& buttonName, ColorChooser& chooser);

}  // namespace dialogs
