#pragma once
// Thrown when the host ends a run that the program itself did not end.
#include <string>

namespace host {

struct RunStopped {
    int exitCode;
    std::string message;  // for standard error; empty when there is nothing to say
    // The program waits for a key that nobody will type; the run can say which screen waits.
    bool waitingForKey = false;
};

// Exit code of a run whose snapshot or saved pictures could not be written at its end.
constexpr int kOutputLostExitCode = 1;

// Exit code of a scripted run that ended for want of keys.
constexpr int kScriptEndedExitCode = 3;

}  // namespace host
