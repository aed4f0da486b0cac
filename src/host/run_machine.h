#pragma once
// One run of the virtual PC with the program in it, as the host options describe.
#include "host/options.h"

namespace host {

using Program = void (*)();

// Powers the machine on, runs the program to its end and returns the exit code. Bad options,
// key scripts or inputs give a line on standard error and exit code 2 before the machine starts.
int RunMachine(const HostOptions& options, Program program);

constexpr int kUsageExitCode = 2;

}  // namespace host
