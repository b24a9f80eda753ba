#pragma once

#include <QDate>
#include <QString>

// What the dialogs that both monitors share need to know of the program that
// shows them. Each monitor implements it over its own main window and settings
// store and registers it at start; a shared dialog never includes a program's
// main window.
namespace program {

// The import settings of the plan input, as variables of the program's
// settings store.
struct PlanInputSettings {
    QString* limitsDirectory = nullptr;
    bool* oneFileLimit = nullptr;
    int* limitColumnNumber = nullptr;
    int* limitRowNumber = nullptr;
    int* limitRdColumnNumber = nullptr;
    int* limitRdRowNumber = nullptr;
};

class ProgramState {
  public:
    virtual ~ProgramState() = default;
    // The day shown by the main window's calendar.
    virtual QDate SelectedDate() const = 0;
    virtual PlanInputSettings PlanSettings() = 0;
};

// The running program's state; null before a monitor registered one.
ProgramState* Current();
void SetCurrent(ProgramState* state);

}  // namespace program
