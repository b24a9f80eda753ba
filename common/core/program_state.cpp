/*
 * Keeps the registered ProgramState in one file-scope pointer, null until SetCurrent.
 */
#include "program_state.h"

namespace program {

namespace {
ProgramState* current = nullptr;
}

ProgramState* Current() {
    return current;
}

void SetCurrent(ProgramState* state) {
    current = state;
}

}  // namespace program
