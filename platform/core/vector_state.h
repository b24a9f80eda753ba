#pragma once

#include <optional>

namespace platform {

// On some x86-64 CPUs, code built for SSE alone (the SQLite library, scalar
// double maths) runs up to twice as long while the upper halves of the AVX
// registers hold what code before it left there without clearing them: Qt's
// string hash does so on CPUs with VAES, and every lookup of a connection or
// of a bound value by its name reaches it. The program clears them where it
// hands work to such a library (sessions.cpp: every SQLite statement;
// platform::NextRow: every row read; the table and the chart before they
// paint: Qt's raster painter is such code too).

// Clears the upper halves of the vector registers (vzeroupper) on x86-64 CPUs
// with AVX; nothing elsewhere.
void ClearVectorState();

// Whether the upper halves are in use now, as the CPU reports it (XGETBV 1);
// no answer where the CPU cannot tell.
std::optional<bool> VectorStateInUse();

}  // namespace platform
