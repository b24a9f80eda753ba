/*
 * Starts the logon tool, runs the event loop, then finishes the tool and returns the loop's
 * result.
 */
#include "logon/u_logon.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    StartLogonTool();
    const int result = platform::Application::exec();
    FinishLogonTool();
    return result;
}
