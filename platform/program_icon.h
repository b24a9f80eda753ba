#pragma once

#include <QIcon>

namespace platform {

// The programs' own icon (a small chart of consumption against its plan),
// drawn at start, so that no window shows the toolkit's logo.
QIcon ProgramIcon();

}  // namespace platform
