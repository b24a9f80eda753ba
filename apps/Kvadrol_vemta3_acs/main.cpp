/*
 * Runs the event loop only if the interval monitor starts, otherwise exits with 0, and finishes
 * the monitor afterwards.
 */
#include "interval/Program.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    if (!interval::StartIntervalMonitor()) {
        return 0;
    }
    const int result = platform::Application::exec();
    interval::FinishIntervalMonitor();
    return result;
}
