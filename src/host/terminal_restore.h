#pragma once
// Gives the terminal back when a crash signal (or Ctrl-\, or a hang-up) ends the process while
// the terminal display has it: the terminal's modes as they were, and the control sequences that
// end full-screen use. Also notes when the process continues after a stop (Ctrl-Z), so that the
// display draws everything again.
#include <string>

namespace host {

// Remembers the terminal's modes now, before anything changes them.
void RememberTerminalModes(int fd);

// From now on a crash signal writes `sequence` to the terminal and puts its modes back before the
// signal takes its usual course.
void RestoreTerminalOnCrash(const std::string& sequence);

// For a handler that is about to end the process: the terminal's modes and the sequence written
// back at once, if the terminal display has the terminal. Async-signal-safe.
void GiveTerminalBackInSignalHandler();

// The terminal is given back in order; a crash no longer touches it.
void ForgetTerminalOnCrash();

// The process was stopped and has continued since the last call (or since the crash restore was
// set up): the terminal's screen may hold anything.
bool ContinuedAfterStop();

}  // namespace host
