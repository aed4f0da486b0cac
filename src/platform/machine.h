#pragma once
// The virtual PC as the host sees it: power-on, machine time, delivery of the timer interrupt,
// the keyboard buffer, and the seams through which the host drives it.
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/video_adapter.h"

namespace pc {

// Machine time in cycles of the timer's 1,193,181.6 Hz input clock since power-on.
using MachineTime = uint64_t;
constexpr double kTimerInputHz = 1193181.6;

constexpr double secondsFromMachineTime(MachineTime t) {
    return static_cast<double>(t) / kTimerInputHz;
}
constexpr MachineTime machineTimeFromSeconds(double seconds) {
    return static_cast<MachineTime>(seconds * kTimerInputHz + 0.5);
}

// What moves machine time: the host's clock, real or virtual.
class MachineClock {
public:
    virtual ~MachineClock() = default;
    // Machine time outside interrupt handlers.
    virtual MachineTime now() = 0;
    // The program found no key waiting.
    virtual void idle() = 0;
    // The program blocks on a key read; returns once a key is in the buffer.
    virtual void waitForKey() = 0;
    // The timer was reprogrammed: its period or phase changed.
    virtual void timerProgrammed() {}
};

// What is wired to a serial port's modem-control outputs and modem-status inputs.
class ModemLines {
public:
    virtual ~ModemLines() = default;
    // Lines that follow the modem-control outputs say so; the port asks once when it is wired,
    // and tells the others nothing, since a program may write the register at every tick.
    virtual bool hearsControl() const { return false; }
    virtual void controlWritten(uint8_t /*modemControl*/) {}
    // The modem-status register at machine time t: CTS, DSR, RI, DCD in bits 4 to 7.
    virtual uint8_t status(uint8_t modemControl, MachineTime t) = 0;

    // The register's readings at one time, with RTS off and on.
    struct HeldReadings {
        uint8_t rtsOff = 0;
        uint8_t rtsOn = 0;
    };
    // The longest run of ticks whose readings are held at once.
    static constexpr std::size_t kHeldTicks = 64;

    // Lines whose inputs change with nothing but machine time and RTS may hold the register's
    // two readings (a tick reads it once with RTS off, once on) for a run of ticks: at the time
    // it was last read, and at the ticks that follow it one period apart. The port answers reads
    // at those times from them without asking the lines again.
    bool holdsStatusAt(MachineTime t) {
        if (t == heldAt_) {
            return true;
        }
        if (t - heldAt_ != heldStep_ || heldNext_ == heldCount_) {
            return false;
        }
        heldAt_ = t;
        current_ = held_[heldNext_++];
        return true;
    }
    uint8_t heldStatus(uint8_t modemControl) const {
        return (modemControl & kModemControlRts) != 0 ? current_.rtsOn : current_.rtsOff;
    }

protected:
    // Where the lines put the readings of a run before holding it.
    HeldReadings* heldRun() { return held_.data(); }
    // Holds the first count readings of heldRun() (1 to kHeldTicks): at t, t + step, ...
    void holdStatus(MachineTime t, uint32_t step, std::size_t count) {
        heldAt_ = t;
        heldStep_ = step;
        current_ = held_[0];
        heldNext_ = 1;
        heldCount_ = count;
    }
    // Whether readings are held (none before the first read), and the time of the one in use.
    bool holding() const { return heldAt_ != kNotHeld; }
    MachineTime heldAt() const { return heldAt_; }

private:
    static constexpr MachineTime kNotHeld = UINT64_MAX;
    MachineTime heldAt_ = kNotHeld;
    MachineTime heldStep_ = 0;
    std::size_t heldNext_ = 0;
    std::size_t heldCount_ = 0;
    HeldReadings current_;
    std::array<HeldReadings, kHeldTicks> held_{};
};

using HeldFiles = std::map<std::string, std::string, std::less<>>;

struct MachineSetup {
    MachineClock* clock = nullptr;  // null: machine time stands at 0 and never moves
    ModemLines* com1 = nullptr;     // null: an open port, all inputs 0
    ModemLines* com2 = nullptr;
    std::filesystem::path currentDirectory = ".";
    // Set: the current directory is held in memory with these files (name, bytes) instead of
    // being currentDirectory on the host's disk; what the program writes there stays in memory.
    std::optional<HeldFiles> heldDirectory;
    // Empty, or a directory whose files show read-only behind the current directory's own (the
    // installed driver files); a file in the current directory wins.
    std::filesystem::path sharedDirectory;
    std::vector<std::string> parameters;  // the DOS command line
    uint32_t heapKb = 400;
    uint32_t biosTicksAtPowerOn = 0;
    Monitor monitor;
};

constexpr uint32_t kMaxHeapKb = 576;

// Resets every device to its power-on state.
void powerOn(const MachineSetup& setup);
// Disconnects the clock and the serial lines; memory and devices stay as they are for inspection.
void powerOff();

// What machine time is read from: the clock set at power-on, and the timer interrupt being
// handled, whose handler sees the machine time the interrupt was scheduled for.
extern MachineClock* poweredClock;
extern volatile sig_atomic_t inTimerHandler;
extern MachineTime timerHandlerTime;

// Machine time now; inside a timer interrupt handler, the interrupt's scheduled time. Asked at
// every modem-status read of the capture tick, so it is inline.
inline MachineTime machineTime() {
    if (inTimerHandler != 0) {
        return timerHandlerTime;
    }
    return poweredClock != nullptr ? poweredClock->now() : 0;
}

// Timer channel 0: the current period in input cycles (divisor, 0 meaning 65536) and the
// scheduled time of the next interrupt.
uint32_t timerPeriod();
MachineTime nextTimerInterrupt();
// Raises every timer interrupt scheduled at or before t, in order; each is delivered at once or
// held while the interrupt flag is clear or the previous one has not been acknowledged.
void runTimerInterruptsUpTo(MachineTime t);
// Raises the next timer interrupt as runTimerInterruptsUpTo(nextTimerInterrupt()) does, with a
// short path for the usual case (nothing held, the line open); returns its scheduled time.
MachineTime runNextTimerInterrupt();
// Timer interrupts whose handler has run since power-on.
uint64_t timerInterruptsDelivered();
bool interruptFlag();

// The BIOS timer handler that interrupt vector 8 holds at power-on.
void biosTimerHandler();

// Keyboard buffer, filled by the host.
void pushKey(uint8_t code);
void pushExtendedKey(uint8_t code);
void pushCtrlBreak();
bool keyWaiting();
// The program's console bell rang this many times since power-on.
uint64_t bellCount();
void ringBell();

// Ctrl-Break pending and checking on: ends the program. Called on key reads and console writes.
void checkCtrlBreak();

// The last value written to the diskette controller's digital output register.
uint8_t disketteDigitalOutput();

// Thrown by halt(): the program has ended with this exit code.
struct ProgramEnd {
    int exitCode;
};

// The directory that the program sees as its current directory.
const std::filesystem::path& currentDirectory();

}  // namespace pc
