#pragma once
// One run of the virtual PC with the program in it, as the host options describe.
#include <functional>
#include <optional>
#include <vector>

#include "host/options.h"
#include "host/picture_collector.h"
#include "radio/signal_source.h"

namespace host {

using Program = void (*)();

// What a run tells its caller beyond the exit code (sstv decode).
struct RunObserver {
    // Each picture the receiver drew, as it is over: the caller may keep it.
    std::function<void(ReceivedPicture&&)> picture;
    // Filled at the end: the machine time at which the input began, and what its look-ahead
    // found.
    pc::MachineTime origin = 0;
    std::vector<radio::PictureAhead> found;
    // And the machine time at which the input ended (if it did) and at which the run ended.
    std::optional<pc::MachineTime> inputEnd;
    pc::MachineTime stoppedAt = 0;
};

// Powers the machine on, runs the program to its end and returns the exit code. Bad options,
// key scripts or inputs give a line on standard error and exit code 2 before the machine starts.
// Closing the window, Ctrl-C and SIGTERM end the run as switching the machine off would: nothing
// is written, and the exit code is 0, 130 or 143.
int RunMachine(const HostOptions& options, Program program, RunObserver* observer = nullptr);

// The demo where no window can be opened: received in virtual time with Enter typed first and Q
// once the picture is in, in a private directory with a VGA configuration unless the program's
// directory holds one, and the picture written to kDemoSnapshotFile in the current directory;
// standard output says where.
int RunDemoWithoutDisplay(HostOptions options, Program program);

constexpr const char* kDemoSnapshotFile = "sstv-demo.png";

}  // namespace host
