#include "unicode_upper.h"

#include <QString>
#include <array>
#include <cstdint>

namespace platform {

namespace {

// For every code point below U+0800 (one or two UTF-8 bytes): its upper case
// when that is a single BMP character, or 0 when QString maps it to more
// than one character.
using UpperTable = std::array<char16_t, 0x800>;

UpperTable MakeUpperTable() {
    UpperTable table{};
    for (char16_t c = 0; c < table.size(); ++c) {
        const QString upper = QString(QChar(c)).toUpper();
        table[c] = upper.size() == 1 ? upper.at(0).unicode() : char16_t{0};
    }
    return table;
}

const UpperTable& Table() {
    static const UpperTable table = MakeUpperTable();
    return table;
}

void AppendUtf8(char16_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The table's way; false (with `out` in any state) where QString must decide.
bool UpperByTable(const unsigned char* p, int bytes, std::string& out) {
    const UpperTable& table = Table();
    out.clear();
    out.reserve(static_cast<size_t>(bytes) + bytes / 2);
    int i = 0;
    while (i < bytes) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b));
            ++i;
            continue;
        }
        if ((b & 0xE0) != 0xC0 || i + 1 >= bytes || (p[i + 1] & 0xC0) != 0x80) {
            return false;
        }
        const char16_t c = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
        if (c < 0x80 || table[c] == 0) {  // an overlong form, or a special case
            return false;
        }
        AppendUtf8(table[c], out);
        i += 2;
    }
    return true;
}

}  // namespace

void UpperUtf8(const char* text, int bytes, std::string& out) {
    if (UpperByTable(reinterpret_cast<const unsigned char*>(text), bytes, out)) {
        return;
    }
    const QByteArray upper = QString::fromUtf8(text, bytes).toUpper().toUtf8();
    out.assign(upper.constData(), static_cast<size_t>(upper.size()));
}

}  // namespace platform
