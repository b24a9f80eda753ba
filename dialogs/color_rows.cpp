/*
 * Builds the rows of a line-colour dialog. Each row's button opens one shared colour dialog
 * through a ColorChooser and writes the chosen colour into that row's ColorSwatch. The chooser
 * remembers only the last colour picked, so every opening starts from that colour.
 */
#include "color_rows.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "platform/handlers.h"
#include "platform/modal_form.h"

namespace dialogs {

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
    setFixedSize(73, 22);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Background filling is needed for the palette's Window colour, set in SetColor, to show.
    setAutoFillBackground(true);
    SetColor(Qt::black);
}

void ColorSwatch::SetColor(const QColor& color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

// The dialog is parented to the widget rather than to the chooser; the widget owns both, so
// deleting the widget deletes them.
ColorChooser::ColorChooser(QWidget* parent) : QObject(parent), dialog_(new QColorDialog(parent)) {
    dialog_->setObjectName(QStringLiteral("CD"));
    dialog_->setOption(QColorDialog::DontUseNativeDialog);
}

bool ColorChooser::Choose(ColorSwatch* swatch) {
    dialog_->setCurrentColor(last_);
    platform::KeepWithinScreen(dialog_);
    if (dialog_->exec() != QDialog::Accepted) {
        return false;
    }
    last_ = dialog_->selectedColor();
    swatch->SetColor(last_);
    return true;
}

ColorRow AddColorRow(QGridLayout* grid, int row, const QString& caption, const QString& swatchName,
                     const QString& buttonName, ColorChooser& chooser) {
    QWidget* parent = grid->parentWidget();
    ColorRow r;
    r.label = new QLabel(caption, parent);
    r.label->setFont(platform::RegularFont());
    r.swatch = new ColorSwatch(parent);
    r.swatch->setObjectName(swatchName);
    r.button = platform::ModalForm::FlatButton(parent, buttonName, QStringLiteral("..."));
    grid->addWidget(r.label, row, 0);
    grid->addWidget(r.swatch, row, 1);
    grid->addWidget(r.button, row, 2);
    ColorSwatch* swatch = r.swatch;
    // The lambda holds the chooser by reference. The chooser is the connection's context, so the
    // click handler is removed when the chooser is destroyed.
    QObject::connect(r.button, &QToolButton::clicked, &chooser, [&chooser, swatch] {
        platform::RunHandler([&chooser, swatch] { chooser.Choose(swatch); });
    });
    return r;
}

}  // namespace dialogs
