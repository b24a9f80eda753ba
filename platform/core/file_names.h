#pragma once

#include <QString>

namespace platform {

// "Квадрол" in the user's documents folder (the home folder when there is
// none): where the programs put the files they make for the user.
QString UserFilesFolder();

// `text` made fit for a file name on Linux and Windows: at most 120
// characters, every character a file name cannot hold replaced by "_", no
// blanks around it and no trailing dots; `fallback` when nothing is left.
QString FileNamePart(const QString& text, const QString& fallback);

// A path in `folder` for a new file "<base><suffix>" that does not exist yet:
// "<base> (2)<suffix>", "<base> (3)<suffix>" ... when it does.
QString UniqueFilePath(const QString& folder, const QString& base, const QString& suffix);

}  // namespace platform
