#pragma once

#include <string>

namespace platform {

// Upper case of UTF-8 text, exactly as QString::toUpper gives it, for the
// upper() function of SQLite sessions. Texts of one- and two-byte characters
// (Latin, Cyrillic, Greek...) are mapped character by character from a table
// without making a QString; anything else (three- and four-byte characters,
// characters whose upper case is more than one character, bytes that are not
// UTF-8) goes through QString.
void UpperUtf8(const char* text, int bytes, std::string& out);

}  // namespace platform
