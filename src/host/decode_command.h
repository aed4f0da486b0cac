#pragma once
// sstv decode IN... [OUT.png] [--save DIR] [--mode K|auto] [--jobs N] [--rate HZ]: recordings
// received in virtual time with no display, on a private VGA configuration, every picture's
// area written as a paletted PNG, one report line per picture.
#include "host/run_machine.h"

namespace host {

// argv holds the arguments after "decode". Returns the exit code: 0; 1 when an input holds no
// picture or a picture could not be written; 2 after one line on standard error for bad
// arguments, inputs or output places.
int RunDecodeCommand(int argc, const char* const* argv, Program program);

}  // namespace host
