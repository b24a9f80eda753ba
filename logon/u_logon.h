#pragma once

#include <QWidget>

#include "platform/core/sessions.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace platform {
class FileNameEdit;
}

// Outcome of the last tests of the connection tool.
extern bool VemtaOk;      // metering database: tested fine, or not to be tested
extern bool KorvaneOk;    // reference database tested fine
extern bool ShowSuccess;  // a successful test is reported (test buttons only)

// The form of the connection tool: edits, tests and stores how the monitors
// reach the metering and the reference database.
class Tf_vemta_logon : public QWidget {
    Q_OBJECT
  public:
    explicit Tf_vemta_logon(QWidget* parent = nullptr);
    ~Tf_vemta_logon() override;

    void FormCreate();
    void LoadConnection();
    // Stores the settings. The password goes into the credential store only
    // for an automatic logon, where an empty one removes the stored one;
    // false (with its message shown) when the store cannot take the change:
    // nothing is saved then.
    bool SaveConnection();
    void TestVemtaConnection();
    void TestKorvaneConnection();

    void btn_test_vemtaClick();
    void btn_test_korvaneClick();
    void btn_okClick();
    void btn_cancelClick();
    void SpeedButton1Click();

    // Kept within the screen (platform::KeepWithinScreen) when shown.
    void setVisible(bool visible) override;

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* cb_Autologon_vemta = nullptr;
    QLineEdit* e_Username_vemta = nullptr;
    QLineEdit* e_Password_vemta = nullptr;
    QLineEdit* e_Alias_vemta = nullptr;
    QToolButton* btn_test_vemta = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    platform::FileNameEdit* e_db_path = nullptr;
    QToolButton* btn_test_korvane = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;
    QToolButton* SpeedButton1 = nullptr;

    platform::MeteringSession OS_vemta;
    platform::ReferenceConnection OS_korvane;

    // File filter of the reference database's browse button.
    static const QString kDbFileFilter;
    // Said when the password must be stored and the credential store cannot take it.
    static const QString kStoreUnavailableMessage;

  private:
    void CreateComponents();
    void ClearFields();

    bool storedPasswordLoaded_ = false;  // the credential store held a password at load
};

extern Tf_vemta_logon* f_vemta_logon;

// Program block of the tool up to the message loop.
void StartLogonTool();
void FinishLogonTool();
