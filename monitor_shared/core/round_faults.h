#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/core/errors.h"

namespace monitor {

// What one window could not read in a round of work (a refresh of all
// windows, a rebuild): the window's name, what kind of fault it met and the
// database's own words for it.
struct WindowFault {
    QString window;
    platform::DbFault kind = platform::DbFault::Other;
    QString details;
};

// The lines that tell the user of a round's faults: first, in plain words,
// which windows could not be read and why (one line per kind of fault, in
// the order the faults came), then the database's own words, each once.
QStringList FaultLines(const std::vector<WindowFault>& faults);

// What makes a round's faults the same as another round's: each window with
// the kind of its fault. The words of the database, which change from round
// to round for one and the same fault, do not count.
QStringList FaultIdentity(const std::vector<WindowFault>& faults);

}  // namespace monitor
