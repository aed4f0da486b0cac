// The keyboard buffer, key test and key read, and the Ctrl-Break check.
#include <deque>
#include <stdexcept>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/machine_internal.h"

namespace pc {
namespace {

constexpr int kCtrlBreakExitCode = 255;

std::deque<uint8_t> buffer;
bool breakPending = false;
bool breakCheck = true;
uint64_t bells = 0;

}  // namespace

void resetKeyboard() {
    buffer.clear();
    breakPending = false;
    breakCheck = true;
    bells = 0;
}

void pushKey(uint8_t code) {
    buffer.push_back(code);
}

// An extended key takes two bytes, the prefix first, so the program needs two getch() calls to
// read it.
void pushExtendedKey(uint8_t code) {
    buffer.push_back(kKeyExtended);
    buffer.push_back(code);
}

void pushCtrlBreak() {
    // The BIOS puts an empty key into the buffer and raises the break.
    pushExtendedKey(0);
    breakPending = true;
}

bool keyWaiting() {
    return !buffer.empty();
}

uint64_t bellCount() {
    return bells;
}
void ringBell() {
    ++bells;
}

void checkCtrlBreak() {
    if (breakPending) {
        // The request is used up even while checking is off, so a break met then is dropped and
        // does not end the program once checking is turned on again.
        breakPending = false;
        if (breakCheck) {
            buffer.clear();
            halt(kCtrlBreakExitCode);
        }
    }
}

}  // namespace pc

void setCtrlBreakCheck(bool on) {
    pc::breakCheck = on;
}

bool kbhit() {
    pc::checkCtrlBreak();
    if (pc::buffer.empty()) {
        if (pc::MachineClock* clock = pc::machineClock()) {
            clock->idle();
        }
        // idle() gives the host a chance to push keys or a break, so both are looked at again
        // before answering.
        pc::checkCtrlBreak();
    }
    return !pc::buffer.empty();
}

uint8_t getch() {
    pc::checkCtrlBreak();
    // Each wait is followed by a break check, so with checking on Ctrl-Break ends the program
    // before its empty key is read.
    while (pc::buffer.empty()) {
        pc::MachineClock* clock = pc::machineClock();
        if (clock == nullptr) {
            throw std::logic_error("key read with an empty buffer and no clock");
        }
        clock->waitForKey();
        pc::checkCtrlBreak();
    }
    const uint8_t code = pc::buffer.front();
    pc::buffer.pop_front();
    return code;
}
