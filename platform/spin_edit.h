#pragma once

#include <QSpinBox>

namespace platform {

// Whole-number field with up/down arrows. Any whole number may be typed,
// also one outside the range: the typed text is the value until the field
// loses focus, when it is brought into the range. A value assigned from code
// is brought into the range at once. Text that is not a whole number counts
// as the minimum.
class SpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The value as the text shows it now.
    int Value() const;
    void SetValue(int value) { setValue(value); }
    // The text field, where the value is typed.
    using QSpinBox::lineEdit;

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};

}  // namespace platform
