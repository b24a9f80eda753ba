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

}  // namespace platform
