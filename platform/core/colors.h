#pragma once

#include <QColor>

namespace platform {

// A Windows colour value 0x00BBGGRR as a QColor.
inline QColor ColorFromWin(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A QColor as a Windows colour value 0x00BBGGRR (the alpha is dropped).
inline int ColorToWin(const QColor& color) {
    return (color.blue() << 16) | (color.green() << 8) | color.red();
}

}  // namespace platform
