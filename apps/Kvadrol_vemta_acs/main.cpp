/*
 * Runs the event loop only if the hourly monitor starts, otherwise exits with 0, and finishes the
 * monitor afterwards.
 */
#include "hourly/Program.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    if (!hourly::StartHourlyMonitor()) {
        return 0;
    }
    const int result = platform::Application::exec();
    hourly::FinishHourlyMonitor();
    return result;
}
