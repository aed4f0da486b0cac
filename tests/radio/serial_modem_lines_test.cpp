/*
 * Runs SerialModemLines on a fake port, and at the end on real device paths, to check how modem
 * lines become status bits and how control writes become port calls. Each test keeps a State of
 * its own and moves a FakePort bound to it into the object, so it can still change the lines and
 * read the call log afterwards.
 */
#include "radio/serial_modem_lines.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <vector>

#include "platform/ports.h"
#include "radio/input_error.h"

namespace radio {
namespace {

// A port whose lines the test sets, recording every call.
class FakePort : public ModemLineDevice {
public:
    // Lives outside the port because the port's ownership passes to SerialModemLines; declare it
    // first, so that it outlives the reference held there.
    struct State {
        int lines = 0;
        bool failing = false;
        std::vector<std::string> calls;
    };
    explicit FakePort(State& state) : s_(state) {}
    bool getLines(int& lines) override {
        s_.calls.push_back("get");
        lines = s_.lines;
        return !s_.failing;
    }
    bool setLines(int lines) override {
        s_.calls.push_back("set " + std::to_string(lines));
        // Changes just the bits passed in, as clearLines does, so the test's input lines survive
        // an RTS change.
        s_.lines |= lines;
        return !s_.failing;
    }
    bool clearLines(int lines) override {
        s_.calls.push_back("clear " + std::to_string(lines));
        s_.lines &= ~lines;
        return !s_.failing;
    }

private:
    State& s_;
};

TEST(SerialModemLines, EachInputLineReachesItsStatusBit) {
    FakePort::State port;
    SerialModemLines lines(std::make_unique<FakePort>(port), "fake");
    EXPECT_FALSE(lines.started());
    const std::pair<int, uint8_t> cases[] = {
        {0, 0x00},
        {TIOCM_CTS, 0x10},
        {TIOCM_DSR, 0x20},
        {TIOCM_RNG, 0x40},
        {TIOCM_CAR, 0x80},
        {TIOCM_CTS | TIOCM_CAR, 0x90},
        {TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR | TIOCM_RTS | TIOCM_DTR, 0xF0},
    };
    for (const auto& [in, status] : cases) {
        port.lines = in;
        EXPECT_EQ(lines.status(kModemControlRts, 0), status) << in;
    }
    EXPECT_TRUE(lines.started());
    EXPECT_FALSE(lines.endedAt().has_value());
}

TEST(SerialModemLines, EveryAccessGoesToThePort) {
    FakePort::State port;
    SerialModemLines lines(std::make_unique<FakePort>(port), "fake");
    // Drops any calls the constructor made, so the log holds this tick alone.
    port.calls.clear();
    // One capture tick: RTS off, status, RTS on, status.
    lines.controlWritten(kModemControlAllOff);
    lines.status(kModemControlAllOff, 100);
    lines.controlWritten(kModemControlRts);
    // Same time as the first status, yet a second "get" is expected: a reading must not be reused
    // within a tick.
    lines.status(kModemControlRts, 100);
    const std::vector<std::string> expected = {"clear " + std::to_string(TIOCM_RTS), "get",
                                               "set " + std::to_string(TIOCM_RTS), "get"};
    EXPECT_EQ(port.calls, expected);
    EXPECT_NE(port.lines & TIOCM_RTS, 0);
}

TEST(SerialModemLines, AFailingReadKeepsTheLastLines) {
    FakePort::State port;
    port.lines = TIOCM_DSR;
    SerialModemLines lines(std::make_unique<FakePort>(port), "fake");
    EXPECT_EQ(lines.status(0, 0), 0x20);
    port.failing = true;
    // The fake hands over the new lines even when it fails, so using them would show as 0x10
    // instead of 0x20.
    port.lines = TIOCM_CTS;
    EXPECT_EQ(lines.status(0, 0), 0x20);
}

TEST(SerialModemLines, DevicesWithoutModemLinesAreRefused) {
    FakePort::State port;
    port.failing = true;
    EXPECT_THROW(SerialModemLines(std::make_unique<FakePort>(port), "fake"), InputError);
    // /dev/null opens but has no modem lines; a missing device does not open.
    EXPECT_THROW(SerialModemLines(OpenTerminalDevice("/dev/null"), "/dev/null"), InputError);
    // Here the opening itself throws, before any SerialModemLines exists.
    EXPECT_THROW(OpenTerminalDevice("/dev/no-such-serial-port"), InputError);
}

}  // namespace
}  // namespace radio
