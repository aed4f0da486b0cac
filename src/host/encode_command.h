#pragma once
// sstv encode IN.png OUT.wav --mode L|M|H|C|K|X [--rate HZ]: a picture sent as SSTV audio.

namespace host {

// argv holds the arguments after "encode". Returns the exit code: 0, or 2 after one line on
// standard error.
int RunEncodeCommand(int argc, const char* const* argv);

}  // namespace host
