#pragma once

#include "logon/core/schema_script.h"
#include "platform/core/sessions.h"
#include "platform/core/dataset.h"
#include "platform/modal_form.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// A statement of the schema script or of the structure check failed: the
// remaining ones are skipped.
extern bool ScriptError;

// Administrator form of the connection tool: an administrator logs on, sees
// whether the program's own schema user exists, and creates it with its four
// tables, drops it, or checks its tables. Its own session, apart from the
// tool's main form.
class Tf_db : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_db(QWidget* parent = nullptr);
    ~Tf_db() override;

    void FormShow() override;
    void btn_test_vemtaClick();
    void bnt_create_userClick();
    void btn_delete_userClick();
    void btn_checkClick();
    void btn_okClick();

    // Runs the user-list query and sets Label6; false (with its message) when
    // the logged-on user may not read the list.
    bool CheckSchemaUser();
    // Runs one statement of the script or of the check; a failure sets
    // ScriptError and is reported with the statement's first 50 characters.
    void RunScriptStatement(const QString& statement);
    // Logs on as the schema user and runs the four selects.
    void CheckStructure();

    // The schema user (ZELMAR unless changed, e.g. by tests that share one
    // server). Throws platform::Error for a name that is no plain identifier.
    const QString& SchemaUser() const { return schemaUser_; }
    void SetSchemaUser(const QString& name);

    QFrame* Panel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* e_Username_vemta = nullptr;
    QLineEdit* e_Password_vemta = nullptr;
    QLineEdit* e_Alias_vemta = nullptr;
    QToolButton* btn_test_vemta = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;  // the logged-on user, "нет" after opening
    QGroupBox* GroupBox2 = nullptr;
    QToolButton* bnt_create_user = nullptr;
    QToolButton* btn_delete_user = nullptr;
    QToolButton* btn_check = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label6 = nullptr;  // the schema user exists: "есть" / "нет"
    QToolButton* btn_ok = nullptr;

    platform::MeteringSession OS_vemta;
    platform::DataSet q;  // the user-list query

  private:
    void CreateComponents();
    // Engine of the connect string the session logged on with.
    schema_admin::Engine SessionEngine() const;
    // False (with its message) for a connect string whose engine has no users.
    bool HasUsers(const QString& connectString);
    // Logs the session off and on again; the password is not kept.
    void LogOnSession(const QString& user, const QString& password, const QString& database);
    // Runs statements in order until one fails.
    void RunScriptStatements(const QStringList& statements);
    // Logs the session off and on again as the schema user, with the connect
    // string of the form; false when that leads to an engine without users.
    // A failed logon throws with the password masked.
    bool LogOnAsSchemaUser(const QString& password);

    QString schemaUser_ = schema_admin::kDefaultUser;
};

extern Tf_db* f_db;
