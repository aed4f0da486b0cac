#pragma once
// sstv encode IN.png OUT.wav --mode L|M|H|C|K|X [--rate HZ]

namespace radio {

// argv holds the arguments after "encode". Returns the exit code: 0, or 2 after one line on
// standard error.
int RunEncodeCommand(int argc, char** argv);

}  // namespace radio
