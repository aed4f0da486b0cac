#pragma once
// sstv decode IN OUT.png [--mode L|M|H|C|K|X]: a recording received in virtual time with no
// display, on a private VGA configuration, and the picture area written as a paletted PNG.
#include "host/run_machine.h"

namespace host {

// argv holds the arguments after "decode". Returns the exit code: 0, or 2 after one line on
// standard error for bad arguments or inputs.
int RunDecodeCommand(int argc, const char* const* argv, Program program);

}  // namespace host
