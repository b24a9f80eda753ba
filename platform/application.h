#pragma once

#include <QApplication>

namespace platform {

// The application object of the programs. An exception that an event handler
// lets escape ends that handler and is shown in the application's error box
// with its own text; the program goes on.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's own Russian translations (qtbase_ru from Qt's translation
// folder) into the running application, once, so that the standard dialogs
// (file, colour, the buttons of questions) speak the programs' language.
// False, with a warning in the log, when they cannot be loaded: those
// dialogs then stay English.
bool LoadQtTranslations();

}  // namespace platform
