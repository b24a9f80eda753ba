#pragma once

#include <QColor>

namespace platform {

// A Windows colour value 0x00BBGGRR as a QColor.
inline QColor ColorFromWin(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace platform
