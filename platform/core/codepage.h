#pragma once

#include <QChar>

namespace platform {

// The ANSI code page of the Russian Windows systems (Windows-1251), in which
// the stored texts of the programs keep one byte per character.
QChar Cp1251ToUnicode(unsigned char byte);
// The byte of a character, or -1 when Windows-1251 has no such character.
int UnicodeToCp1251(QChar ch);

}  // namespace platform
