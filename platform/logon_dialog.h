#pragma once

#include <QDialog>

class QLineEdit;

namespace platform {

// Logon dialog of the metering database: user name, password and connect
// string, the user name and connect string filled in by the caller.
class LogonDialog : public QDialog {
    Q_OBJECT
  public:
    explicit LogonDialog(const QString& caption, QWidget* parent = nullptr);

    // Shows the dialog modally; true when the user confirmed it. The three
    // arguments carry the values in and, after a confirmation, out.
    bool Execute(QString& userName, QString& password, QString& database);

    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* databaseEdit() const { return database_; }

    // Kept within the screen (KeepWithinScreen) when shown.
    void setVisible(bool visible) override;

  private:
    // Wide enough to show the title and the filled-in texts whole, within
    // the screen.
    void FitToTexts();

    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* database_;
};

}  // namespace platform
