#pragma once
// Gives the terminal back when a crash signal ends the process while the terminal display has it:
// the terminal's modes as they were, and the control sequences that end full-screen use.
#include <string>

namespace host {

// Remembers the terminal's modes now, before anything changes them.
void rememberTerminalModes(int fd);

// From now on a crash signal writes `sequence` to the terminal and puts its modes back before the
// signal takes its usual course.
void restoreTerminalOnCrash(const std::string& sequence);

// The terminal is given back in order; a crash no longer touches it.
void forgetTerminalOnCrash();

}  // namespace host
