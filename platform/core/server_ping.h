#pragma once

#include <chrono>
#include <optional>

#include "connect_string.h"

namespace platform {

// Whether the PostgreSQL server of `target` accepts connections now, asked
// without logging on (libpq's ping) on a thread of its own: on a network that
// drops packets the question takes the whole connect timeout, and the screen
// must not wait for it. The caller waits up to `wait` for the answer; a
// question still open then goes on, and the next call waits for it instead
// of asking again. nullopt: no answer within `wait` (or a question about
// another server is still open). Servers of other engines are not asked:
// true.
std::optional<bool> ServerAccepts(const ConnectTarget& target, std::chrono::milliseconds wait);

}  // namespace platform
