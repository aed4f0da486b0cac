// Time of day from the BIOS tick count, as DOS derives it.
#include "platform/dos.h"
#include "platform/low_memory.h"

namespace {

constexpr uint64_t kHundredthsPerDay = 8640000;

}  // namespace

void gettime(DosTime& time) {
    const uint64_t ticks = peekl(kBiosDataSegment, kBiosTickCount) % kBiosTicksPerDay;
    const uint64_t hundredths = ticks * kHundredthsPerDay / kBiosTicksPerDay;
    time.hour = static_cast<uint8_t>(hundredths / 360000);
    time.minute = static_cast<uint8_t>(hundredths / 6000 % 60);
    time.second = static_cast<uint8_t>(hundredths / 100 % 60);
    time.hundredths = static_cast<uint8_t>(hundredths % 100);
}
