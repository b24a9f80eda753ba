#pragma once

#include <QString>

namespace platform {

// Folder of the running program, with a trailing separator. Tests may point it
// elsewhere so that a program started "from the own folder" is one of theirs.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Starts the program `baseName` ("vemta_logon_acs") from the program folder as
// a new, independent process without a shell and without arguments; on
// Windows the ".exe" name is used. False when it cannot be started.
bool StartProgramFromOwnFolder(const QString& baseName);

}  // namespace platform
