#pragma once
// How the devices of the virtual PC reach each other; not for the system or the host.
#include <cstdint>
#include <filesystem>

#include "platform/machine.h"

namespace pc {

MachineClock* machineClock();
void timerReprogrammed();
// Around a change of the timer's schedule: no tick is raised meanwhile, and the end discards the
// ticks held from the old count, as it discards the one whose signal is still on its way.
void beginRescheduling();
void endRescheduling();
void resetInterrupts();
void resetLowMemory();
void resetHeap(uint32_t heapKb);
void resetKeyboard();
void resetDiskette();
void resetProgram(const MachineSetup& setup);
void resetFiles(const MachineSetup& setup);

const std::filesystem::path& sharedDirectory();

// Where a name relative to the current directory is read from: the current directory's file, or
// else the shared directory's (read-only), or else the current directory's path of a missing file.
// A current directory held in memory has no path on the disk: its own files come as an empty path.
struct DosPath {
    std::filesystem::path path;
    bool shared = false;
};
DosPath findFile(const std::filesystem::path& name);

}  // namespace pc
