#pragma once

#include <QString>

namespace platform {

// The computer's name as a NetBIOS name gives it: the host name up to its
// first dot, in capitals, at most 15 characters. Empty when it cannot be read.
QString ComputerName();

// The NetBIOS form of a host name (the rule of ComputerName, for any name).
QString NetbiosName(const QString& hostName);

}  // namespace platform
