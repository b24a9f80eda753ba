/*
 * Whole-number spin box whose validator accepts any integer text, in range or not, and whose
 * parsing turns a non-number into the minimum; Value reads the text itself.
 */
#include "spin_edit.h"

#include <QLineEdit>

namespace platform {

namespace {

bool ParseWhole(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {}

int SpinEdit::Value() const {
    int value = 0;
    return ParseWhole(lineEdit()->text(), value) ? value : minimum();
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    const QString text = input.trimmed();
    // Empty text or a lone sign is an unfinished number, so typing may go on.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+")) {
        return QValidator::Intermediate;
    }
    int value = 0;
    return ParseWhole(text, value) ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinEdit::valueFromText(const QString& text) const {
    int value = 0;
    return ParseWhole(text, value) ? value : minimum();
}

}  // namespace platform
