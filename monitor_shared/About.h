#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include "platform/modal_form.h"

class QLabel;
class QToolButton;

namespace monitor {

// What the about box says of the program's build.
struct BuildInfo {
    QString version;  // "1.0.0.0"; empty when the build carries none
    QDate date;       // the date of the program file
};

// The version of this build and the date the running program file was last
// changed.
BuildInfo ProgramBuild();

// The date as "dd/mm/yy" with the locale's date separator ("13.12.26" in a
// Russian locale).
QString BuildDateText(const QDate& date, const QLocale& locale = QLocale());

// "Версия 1.0.0.0 сборка 13.12.26", or "Версия неизвестна" for a build without
// a version.
QString VersionText(const BuildInfo& build, const QLocale& locale = QLocale());

// The about box of both monitors: the program's picture, its title, the
// version of the build, a notice and the project's address, and OK. Each
// monitor gives its caption and title; the version text is made once, when
// the box is created.
class TAboutBox : public platform::ModalForm {
    Q_OBJECT
  public:
    TAboutBox(const QString& caption, const QString& title, QWidget* parent = nullptr,
              const BuildInfo& build = ProgramBuild());

    void BitBtn1Click();

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;     // the title
    QLabel* Label_Ver = nullptr;  // the version
    QLabel* Label1 = nullptr;     // the notice
    QLabel* Label6 = nullptr;     // "E-Mail: "
    QLabel* Label5 = nullptr;     // the address
    QToolButton* SpeedButton1 = nullptr;

  private:
    void FormCreate(const BuildInfo& build);
};

}  // namespace monitor
