#include "logon_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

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
    if (userName.isEmpty()) {
        user_->setFocus();
    } else {
        password_->setFocus();
    }
    const bool confirmed = exec() == QDialog::Accepted;
    if (confirmed) {
        userName = user_->text();
        password = password_->text();
        database = database_->text();
    }
    password_->clear();
    return confirmed;
}

}  // namespace platform
