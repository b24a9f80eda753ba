/*
 * Builds a logon dialog with user, password and database fields; Execute fills them from the
 * caller, sizes the dialog to their texts, runs it modally and copies the values back only on
 * confirmation. FitToTexts sets the size before exec shows the dialog, and setVisible then keeps
 * it within the screen.
 */
#include "logon_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "modal_form.h"

namespace platform {

namespace {

// Room a window manager takes from the title bar besides the title: the
// window icon and the buttons, each about a title bar's height (which is
// about twice the title font's height) wide.
constexpr int kTitleBarItems = 4;

}  // namespace

LogonDialog::LogonDialog(const QString& caption, QWidget* parent)
    : QDialog(parent),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      database_(new QLineEdit(this)) {
    setWindowTitle(caption);
    setObjectName(QStringLiteral("LogonDialog"));
    user_->setObjectName(QStringLiteral("user"));
    password_->setObjectName(QStringLiteral("password"));
    database_->setObjectName(QStringLiteral("database"));
    password_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Имя пользователя"), user_);
    form->addRow(QStringLiteral("Пароль"), password_);
    form->addRow(QStringLiteral("База данных"), database_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool LogonDialog::Execute(QString& userName, QString& password, QString& database) {
    user_->setText(userName);
    password_->clear();
    database_->setText(database);
    FitToTexts();
    // The user name field takes the focus when no name was given; otherwise the password field
    // does.
    if (userName.isEmpty()) {
        user_->setFocus();
    } else {
        password_->setFocus();
    }
    // On Cancel the three arguments stay as they came in.
    const bool confirmed = exec() == QDialog::Accepted;
    if (confirmed) {
        userName = user_->text();
        password = password_->text();
        database = database_->text();
    }
    // The field is emptied after each run, so the password is left only with the caller.
    password_->clear();
    return confirmed;
}

void LogonDialog::setVisible(bool visible) {
    // Only the change from hidden to shown refits, so showing a visible dialog again leaves its
    // size alone.
    if (visible && !isVisible()) {
        KeepWithinScreen(this);
    }
    QDialog::setVisible(visible);
}

void LogonDialog::FitToTexts() {
    const int screenWidth = screen() != nullptr ? screen()->availableGeometry().width() : 1024;
    // A field never takes more than half the screen: a longer text scrolls.
    const int frame = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, user_) + 4);
    for (QLineEdit* edit : {user_, database_}) {
        const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text()) + frame;
        edit->setMinimumWidth(qMin(textWidth, screenWidth / 2));
    }
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // Each title-bar item is taken as twice the font height: a 200-pixel title at height 15 needs
    // 200 + 4 * 2 * 15 = 440.
    const int titleWidth =
        title.horizontalAdvance(windowTitle()) + kTitleBarItems * 2 * title.height();
    const QSize hint = sizeHint();
    // The width is the larger of the size hint and the title width, capped at the screen width;
    // the height is the hint's.
    resize(qMin(qMax(hint.width(), titleWidth), screenWidth), hint.height());
}

}  // namespace platform
