/*
 * Runs the connection tool's main window, which edits how the monitors reach the metering database
 * and the reference database file. FormCreate fills the fields from the registry and the
 * credential store, and the two test functions try a logon or file open and close it at once. The
 * globals VemtaOk and KorvaneOk keep the last test results: test buttons set ShowSuccess so a
 * success is reported, while Apply clears it and retests only when not both results are true.
 * SaveConnection writes only after both pass. StartLogonTool creates this window and the
 * administrator dialog, and FinishLogonTool deletes them.
 */
#include "u_logon.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/core/connection_settings.h"
#include "platform/application.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/file_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "u_db.h"

// Only the test functions and btn_okClick change these flags; editing a field does not, so Apply
// after passed test clicks tests nothing again.
bool VemtaOk = false;
bool KorvaneOk = false;
bool ShowSuccess = false;
Tf_vemta_logon* f_vemta_logon = nullptr;

// Shown by SaveConnection in both cases where the credential store refuses the change.
const QString Tf_vemta_logon::kStoreUnavailableMessage = QStringLiteral(
    "Не удалось сохранить пароль: хранилище паролей системы недоступно. "
    "Настройки не сохранены\r\r"
    "Запустите хранилище паролей (связку ключей) или войдите в графический сеанс рабочего "
    "стола и нажмите \"Применить\" снова. Если пароль хранить не нужно, снимите флажок "
    "\"Подключаться автоматически\": монитор запросит пароль при запуске");

const QString Tf_vemta_logon::kDbFileFilter =
    QStringLiteral("БД Корване (*.db *.sqlite *.sqlite3);;Все файлы (*)");

namespace {

// A button with empty text shows only its icon, as the two test buttons do with a tooltip. NoFocus
// keeps a click from taking focus away from the edits.
QToolButton* FlatButton(QWidget* parent, const QString& name, const QString& text,
                        QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
    return button;
}

QLineEdit* Edit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A field wide enough to read a server connect string or a file path whole.
void WideField(QLineEdit* edit) {
    // The string is only measured: the minimum width is its pixel advance in the edit's font plus
    // 16.
    const QString sample = QStringLiteral("postgresql://metering-server.example.org:5432/vemta");
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(sample) + 16);
}

}  // namespace

// The two sessions get different connection names, also different from the one the administrator
// dialog uses.
Tf_vemta_logon::Tf_vemta_logon(QWidget* parent)
    : QWidget(parent),
      OS_vemta(QStringLiteral("logon_vemta")),
      OS_korvane(QStringLiteral("logon_korvane")) {
    CreateComponents();
}

Tf_vemta_logon::~Tf_vemta_logon() = default;

void Tf_vemta_logon::CreateComponents() {
    setObjectName(QStringLiteral("f_vemta_logon"));
    setWindowTitle(QStringLiteral("Настройка подключения к БД"));
    // Resizable, so that long connect strings and paths can be read whole.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    GroupBox1 = platform::BoldGroupBox(QStringLiteral("Подключение к БД Вемта-Центр"), this);
    cb_Autologon_vemta = new QCheckBox(QStringLiteral("Подключаться автоматически"), GroupBox1);
    cb_Autologon_vemta->setObjectName(QStringLiteral("cb_Autologon_vemta"));
    e_Username_vemta = Edit(GroupBox1, QStringLiteral("e_Username_vemta"));
    e_Password_vemta = Edit(GroupBox1, QStringLiteral("e_Password_vemta"));
    e_Password_vemta->setEchoMode(QLineEdit::Password);
    e_Alias_vemta = Edit(GroupBox1, QStringLiteral("e_Alias_vemta"));
    btn_test_vemta = FlatButton(GroupBox1, QStringLiteral("btn_test_vemta"), QString(),
                                QStyle::SP_BrowserReload);
    btn_test_vemta->setToolTip(QStringLiteral("Проверить подключение"));
    auto* grid1 = new QGridLayout(GroupBox1);
    grid1->addWidget(cb_Autologon_vemta, 0, 0, 1, 2);
    const QString labels[] = {QStringLiteral("Имя пользователя"), QStringLiteral("Пароль"),
                              QStringLiteral("Строка подключения")};
    QLineEdit* edits[] = {e_Username_vemta, e_Password_vemta, e_Alias_vemta};
    // Rows start at 1 because row 0 holds the automatic-logon checkbox.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], GroupBox1);
        label->setFont(platform::RegularFont());
        edits[i]->setFont(platform::RegularFont());
        WideField(edits[i]);
        grid1->addWidget(label, i + 1, 0);
        grid1->addWidget(edits[i], i + 1, 1);
    }
    cb_Autologon_vemta->setFont(platform::RegularFont());
    // The test button spans the three field rows in column 2.
    grid1->addWidget(btn_test_vemta, 1, 2, 3, 1);
    grid1->setColumnStretch(1, 1);

    GroupBox2 = platform::BoldGroupBox(QStringLiteral("Подключение к БД Корване"), this);
    e_db_path = new platform::FileNameEdit(GroupBox2);
    e_db_path->setObjectName(QStringLiteral("e_db_path"));
    e_db_path->setFont(platform::RegularFont());
    e_db_path->SetFilter(kDbFileFilter);
    WideField(e_db_path->Edit());
    btn_test_korvane = FlatButton(GroupBox2, QStringLiteral("btn_test_korvane"), QString(),
                                  QStyle::SP_BrowserReload);
    btn_test_korvane->setToolTip(QStringLiteral("Проверить подключение"));
    auto* grid2 = new QGridLayout(GroupBox2);
    auto* pathLabel = new QLabel(QStringLiteral("Путь к базе данных"), GroupBox2);
    pathLabel->setFont(platform::RegularFont());
    grid2->addWidget(pathLabel, 0, 0, 1, 2);
    grid2->addWidget(e_db_path, 1, 0);
    grid2->addWidget(btn_test_korvane, 1, 1);
    grid2->setColumnStretch(0, 1);

    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Выход"),
                            QStyle::SP_DialogCloseButton);
    SpeedButton1 = FlatButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("Создание БД"),
                              QStyle::SP_FileDialogNewFolder);
    // Created hidden, so its handler, which opens the administrator dialog, is reached only when
    // the button is made visible.
    SpeedButton1->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch(1);
    layout->addLayout(buttons);

    platform::ConnectHandler(btn_test_vemta, &QToolButton::clicked, this,
                             &Tf_vemta_logon::btn_test_vemtaClick);
    platform::ConnectHandler(btn_test_korvane, &QToolButton::clicked, this,
                             &Tf_vemta_logon::btn_test_korvaneClick);
    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_vemta_logon::btn_okClick);
    platform::ConnectHandler(btn_cancel, &QToolButton::clicked, this,
                             &Tf_vemta_logon::btn_cancelClick);
    platform::ConnectHandler(SpeedButton1, &QToolButton::clicked, this,
                             &Tf_vemta_logon::SpeedButton1Click);

    // The same size is the minimum, so the window cannot be shrunk below 317×265 or its size hint.
    const QSize size(qMax(317, sizeHint().width()), qMax(265, sizeHint().height()));
    setMinimumSize(size);
    resize(size);
}

void Tf_vemta_logon::setVisible(bool visible) {
    // Only a change from hidden to shown calls KeepWithinScreen; showing an already visible window
    // does not.
    if (visible && !isVisible()) {
        platform::KeepWithinScreen(this);
    }
    QWidget::setVisible(visible);
}

void Tf_vemta_logon::FormCreate() {
    try {
        LoadConnection();
    } catch (const std::exception& e) {
        // An unreadable setting: the form opens empty.
        ClearFields();
        platform::ShowApplicationError(e);
    }
}

void Tf_vemta_logon::ClearFields() {
    cb_Autologon_vemta->setChecked(false);
    e_Username_vemta->clear();
    e_Password_vemta->clear();
    e_Alias_vemta->clear();
    e_db_path->setText(QString());
}

// A missing automatic-logon value is written as true first, so simply opening the form can write
// to the registry. The password read also sets storedPasswordLoaded_, which SaveConnection uses.
void Tf_vemta_logon::LoadConnection() {
    platform::Registry reg;
    reg.OpenKey(conn::kKey, true);
    if (!reg.ValueExists(conn::kAutoConnectVemta)) {
        reg.WriteBool(conn::kAutoConnectVemta, true);
    }
    cb_Autologon_vemta->setChecked(reg.ReadBool(conn::kAutoConnectVemta));
    e_Username_vemta->setText(reg.ReadString(conn::kUsernameVemta));
    e_Password_vemta->setText(conn::PeekMeteringPassword(reg, &storedPasswordLoaded_));
    e_Alias_vemta->setText(reg.ReadString(conn::kAliasVemta));
    e_db_path->setText(reg.ReadString(conn::kDbPathKorvane));
}

// With automatic logon on and a password, the store must take it. With an empty password or
// automatic logon off, a password loaded earlier is removed, and a refused removal blocks saving
// only while automatic logon is on. For example, automatic logon off and removal refused still
// saves.
bool Tf_vemta_logon::SaveConnection() {
    const bool autoLogon = cb_Autologon_vemta->isChecked();
    const QString password = e_Password_vemta->text();
    // Only an automatic logon reads the stored password. It goes first: when
    // the credential store cannot take it, nothing else is written either.
    if (autoLogon && !password.isEmpty()) {
        if (!conn::WriteMeteringPassword(password, nullptr)) {
            platform::ShowMessage(kStoreUnavailableMessage);
            return false;
        }
    } else if (storedPasswordLoaded_ && !conn::RemoveMeteringPassword() && autoLogon) {
        // An emptied password replaces the stored one; while the old one
        // stays, the monitors would still log on with it. A password kept for
        // an automatic logon that is now off is only stale.
        platform::ShowMessage(kStoreUnavailableMessage);
        return false;
    }
    platform::Registry reg;
    reg.OpenKey(conn::kKey, true);
    reg.WriteBool(conn::kAutoConnectVemta, autoLogon);
    reg.WriteString(conn::kUsernameVemta, e_Username_vemta->text());
    reg.WriteString(conn::kAliasVemta, e_Alias_vemta->text());
    reg.WriteString(conn::kDbPathKorvane, e_db_path->text());
    // Any password value left in the registry is removed on every save; only the credential store
    // keeps one.
    reg.DeleteValue(conn::kPasswordVemta);
    return true;
}

void Tf_vemta_logon::TestVemtaConnection() {
    // Cleared first, so a return for an empty field leaves the result false.
    VemtaOk = false;
    if (e_Username_vemta->text().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Введите имя пользователя БД Вемта-Центр"));
        return;
    }
    if (e_Password_vemta->text().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Введите пароль пользователя БД Вемта-Центр"));
        return;
    }
    if (e_Alias_vemta->text().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Введите строку подключения к БД Вемта-Центр"));
        return;
    }
    OS_vemta.LogonUsername = e_Username_vemta->text();
    OS_vemta.LogonPassword = e_Password_vemta->text();
    OS_vemta.LogonDatabase = e_Alias_vemta->text();
    try {
        OS_vemta.LogOn();
        if (ShowSuccess) {
            platform::ShowMessage(QStringLiteral("Подключение к БД Вемта-Центр прошло успешно"));
        }
    } catch (const std::exception& e) {
        platform::ShowMessage(QStringLiteral("Подключение к БД Вемта-Центр не установлено\r\r") +
                              platform::ErrorText(e));
    }
    OS_vemta.LogonPassword.clear();
    // Read before LogOff, which ends the session so the test holds no connection open.
    VemtaOk = OS_vemta.Connected();
    OS_vemta.LogOff();
}

void Tf_vemta_logon::TestKorvaneConnection() {
    // Cleared first, so a missing path leaves the result false; the file is closed again after the
    // test.
    KorvaneOk = false;
    if (e_db_path->text().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Укажите путь к БД Корване"));
        return;
    }
    OS_korvane.DatabasePath = e_db_path->text();
    try {
        OS_korvane.Open();
        if (ShowSuccess) {
            platform::ShowMessage(QStringLiteral("Подключение к БД Корване прошло успешно"));
        }
    } catch (const std::exception& e) {
        platform::ShowMessage(QStringLiteral("Подключение к БД Корване не установлено\r\r") +
                              platform::ErrorText(e));
    }
    KorvaneOk = OS_korvane.Connected();
    OS_korvane.Close();
}

void Tf_vemta_logon::btn_test_vemtaClick() {
    ShowSuccess = true;
    TestVemtaConnection();
}

void Tf_vemta_logon::btn_test_korvaneClick() {
    ShowSuccess = true;
    TestKorvaneConnection();
}

void Tf_vemta_logon::btn_okClick() {
    ShowSuccess = false;
    // Tests run only when not both earlier results are true. With automatic logon off, the
    // metering database counts as ok untested, since no password is kept. The reference database
    // is tested in either case.
    if (!(VemtaOk && KorvaneOk)) {
        if (cb_Autologon_vemta->isChecked()) {
            TestVemtaConnection();
        } else {
            VemtaOk = true;
        }
        TestKorvaneConnection();
    }
    // SaveConnection runs only when both results are true, and the window closes only when saving
    // succeeds.
    if (VemtaOk && KorvaneOk && SaveConnection()) {
        close();
    }
}

void Tf_vemta_logon::btn_cancelClick() {
    close();
}

void Tf_vemta_logon::SpeedButton1Click() {
    if (f_db != nullptr) {
        f_db->exec();
    }
}

// The fields are filled before the window is shown. The window is centred on the available area of
// its screen; without a screen it keeps its default position.
void StartLogonTool() {
    QApplication::setApplicationName(QStringLiteral("Настройка подключения к БД"));
    platform::LoadQtTranslations();
    f_vemta_logon = new Tf_vemta_logon();
    // Closing this window can end the application's message loop.
    f_vemta_logon->setAttribute(Qt::WA_QuitOnClose);
    f_vemta_logon->FormCreate();
    f_db = new Tf_db();
    if (QScreen* screen = f_vemta_logon->screen()) {
        QRect frame = f_vemta_logon->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        f_vemta_logon->move(frame.topLeft());
    }
    f_vemta_logon->show();
}

void FinishLogonTool() {
    // Both pointers are reset, so SpeedButton1Click's null check holds after teardown.
    delete f_db;
    f_db = nullptr;
    delete f_vemta_logon;
    f_vemta_logon = nullptr;
}
