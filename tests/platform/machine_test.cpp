// The virtual PC's core devices: port bus, UART lines, timer, interrupt flag and controller.
#include <gtest/gtest.h>

#include <vector>

#include "platform/interrupts.h"
#include "platform/low_memory.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "radio/demodulator_lines.h"
#include "radio/line_script.h"

namespace {

std::vector<pc::MachineTime> handlerTimes;

void RecordingHandler() {
    handlerTimes.push_back(pc::machineTime());
    outportb(kPicCommand, kEndOfInterrupt);
}

void ForgetfulHandler() {
    handlerTimes.push_back(pc::machineTime());
}

void SetDivisor(uint16_t divisor) {
    outportb(kPitControl, kPitChannel0RateGenerator);
    outportb(kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
    outportb(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
}

class MachineTest : public testing::Test {
protected:
    void SetUp() override {
        pc::powerOn(pc::MachineSetup{});
        handlerTimes.clear();
    }
};

TEST_F(MachineTest, UnclaimedPortsReadOpenBus) {
    for (const uint16_t port :
         {uint16_t{0x0000}, uint16_t{0x0100}, uint16_t{0x0378}, uint16_t{0x02F0}}) {
        EXPECT_EQ(inportb(port), 0xFF) << port;
    }
    EXPECT_NE(inportb(kCom1ModemControl), 0xFF);
}

TEST_F(MachineTest, DivisorZeroMeans65536AndTheScheduleStartsAtTheWrite) {
    EXPECT_EQ(pc::timerPeriod(), 65536u);
    SetDivisor(0);
    EXPECT_EQ(pc::timerPeriod(), 65536u);
    SetDivisor(524);
    EXPECT_EQ(pc::timerPeriod(), 524u);
    EXPECT_EQ(pc::nextTimerInterrupt(), 524u);
}

TEST_F(MachineTest, PowerOnVectorIsTheBiosHandler) {
    EXPECT_EQ(getvect(kTimerVector), &pc::biosTimerHandler);
}

TEST_F(MachineTest, InterruptsHeldWhileDisabledComeOnEnableAtTheirScheduledTimes) {
    SetDivisor(524);
    setvect(kTimerVector, &RecordingHandler);
    disable();
    pc::runTimerInterruptsUpTo(3 * 524);
    EXPECT_TRUE(handlerTimes.empty());
    EXPECT_FALSE(pc::interruptFlag());
    enable();
    EXPECT_EQ(handlerTimes, (std::vector<pc::MachineTime>{524, 1048, 1572}));
    EXPECT_TRUE(pc::interruptFlag());
    EXPECT_EQ(pc::timerInterruptsDelivered(), 3u);
}

// Held far longer than any program holds them off: none is lost.
TEST_F(MachineTest, EveryHeldInterruptComesHoweverManyAreHeld) {
    constexpr pc::MachineTime kTicks = 100000;
    SetDivisor(10);
    setvect(kTimerVector, &RecordingHandler);
    disable();
    pc::runTimerInterruptsUpTo(kTicks * 10);
    enable();
    ASSERT_EQ(handlerTimes.size(), kTicks);
    for (std::size_t i = 0; i < handlerTimes.size(); ++i) {
        ASSERT_EQ(handlerTimes[i], (i + 1) * 10) << i;
    }
}

// Machine time that a test sets.
class SetTime : public pc::MachineClock {
public:
    pc::MachineTime t = 0;
    pc::MachineTime now() override { return t; }
    void idle() override {}
    void waitForKey() override {}
};

// A divisor write restarts the count: the ticks of the old one that were held, and the one whose
// signal was on its way, are gone; the new count's ticks come at their times.
TEST_F(MachineTest, ADivisorWriteDiscardsTheTicksOfTheOldCount) {
    SetTime clock;
    pc::MachineSetup setup;
    setup.clock = &clock;
    pc::powerOn(setup);
    SetDivisor(100);
    setvect(kTimerVector, &RecordingHandler);
    disable();
    pc::runTimerInterruptsUpTo(250);  // 100 and 200 held
    clock.t = 350;                    // 300 is due, its signal not yet there
    SetDivisor(60);
    pc::runTimerInterruptsUpTo(350);
    pc::runTimerInterruptsUpTo(480);
    enable();
    EXPECT_EQ(handlerTimes, (std::vector<pc::MachineTime>{410, 470}));
    clock.t = 480;
    pc::runTimerInterruptsUpTo(600);
    EXPECT_EQ(handlerTimes, (std::vector<pc::MachineTime>{410, 470, 530, 590}));
}

// A port number the compiler cannot see: the write goes through the port table.
volatile uint16_t portSeenAtRunTime = kPicCommand;

TEST_F(MachineTest, NoFurtherTimerInterruptUntilEndOfInterrupt) {
    // The end of interrupt as a program writes it (a constant port, which goes straight to the
    // controller) and through the table, also under a port number above the ten decoded lines.
    struct Case {
        bool constantPort;
        uint16_t alias;
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{false, 0xFC00}}) {
        pc::powerOn(pc::MachineSetup{});
        handlerTimes.clear();
        SetDivisor(100);
        setvect(kTimerVector, &ForgetfulHandler);
        pc::runTimerInterruptsUpTo(500);
        EXPECT_EQ(handlerTimes.size(), 1u);
        setvect(kTimerVector, &RecordingHandler);
        outportb(kPicMask, 0x00);  // a mask write is no end of interrupt
        pc::runTimerInterruptsUpTo(500);
        EXPECT_EQ(handlerTimes.size(), 1u);
        if (c.constantPort) {
            outportb(kPicCommand, kEndOfInterrupt);
        } else {
            outportb(static_cast<uint16_t>(portSeenAtRunTime | c.alias), kEndOfInterrupt);
        }
        enable();
        EXPECT_EQ(handlerTimes, (std::vector<pc::MachineTime>{100, 200, 300, 400, 500}))
            << "constant port " << c.constantPort << " alias " << c.alias;
    }
}

enum class LineState { Open, FlagClear, NotAcknowledged, Masked };

// Puts the timer line in a state and opens it again.
void Close(LineState state) {
    switch (state) {
        case LineState::Open:
            break;
        case LineState::FlagClear:
            disable();
            break;
        case LineState::NotAcknowledged:
            setvect(kTimerVector, &ForgetfulHandler);
            break;
        case LineState::Masked:
            outportb(kPicMask, 0x01);
            break;
    }
}
void Reopen() {
    setvect(kTimerVector, &RecordingHandler);
    outportb(kPicMask, 0x00);
    outportb(kPicCommand, kEndOfInterrupt);
    enable();
}

struct TickRecord {
    std::vector<pc::MachineTime> handled;
    std::vector<pc::MachineTime> raised;
    std::vector<std::size_t> handledByThen;  // after each tick raised
    uint64_t delivered = 0;
    bool flag = false;
    bool operator==(const TickRecord&) const = default;
};

// Four ticks with the line closed in one way, then three more with it open again.
TickRecord RunTicks(LineState state, bool oneAtATime) {
    pc::powerOn(pc::MachineSetup{});
    handlerTimes.clear();
    SetDivisor(100);
    setvect(kTimerVector, &RecordingHandler);
    TickRecord record;
    for (int k = 0; k < 7; ++k) {
        if (k == 0) {
            Close(state);
        } else if (k == 4) {
            Reopen();
        }
        const pc::MachineTime due = pc::nextTimerInterrupt();
        if (oneAtATime) {
            record.raised.push_back(pc::runNextTimerInterrupt());
        } else {
            pc::runTimerInterruptsUpTo(due);
            record.raised.push_back(due);
        }
        record.handledByThen.push_back(handlerTimes.size());
    }
    record.handled = handlerTimes;
    record.delivered = pc::timerInterruptsDelivered();
    record.flag = pc::interruptFlag();
    return record;
}

TEST_F(MachineTest, TheNextTimerInterruptComesAsARunUpToItsTimeGivesIt) {
    for (const LineState state :
         {LineState::Open, LineState::FlagClear, LineState::NotAcknowledged, LineState::Masked}) {
        const TickRecord record = RunTicks(state, true);
        EXPECT_EQ(record, RunTicks(state, false)) << static_cast<int>(state);
        EXPECT_EQ(record.raised, (std::vector<pc::MachineTime>{100, 200, 300, 400, 500, 600, 700}))
            << static_cast<int>(state);
    }
    EXPECT_EQ(RunTicks(LineState::Open, true).handled, RunTicks(LineState::Open, true).raised);
    const TickRecord held = RunTicks(LineState::FlagClear, true);
    EXPECT_EQ(held.handled, (std::vector<pc::MachineTime>{100, 200, 300, 400, 500, 600, 700}))
        << "the held ones at their times once the flag is set";
    EXPECT_EQ(held.handledByThen, (std::vector<std::size_t>{0, 0, 0, 0, 5, 6, 7}));
    EXPECT_EQ(RunTicks(LineState::NotAcknowledged, true).handled,
              (std::vector<pc::MachineTime>{100, 200, 300, 400, 500, 600, 700}));
}

TEST_F(MachineTest, PowerOnClearsWhatTheLastRunLeftInMemory) {
    struct Place {
        uint16_t segment;
        uint16_t offset;
    };
    // The heap's first byte, the last byte of conventional memory, the top of the megabyte.
    const Place places[] = {{0x1000, 0x0000}, {0x9FFF, 0x000F}, {0xF000, 0xFFFF}};
    for (const Place& place : places) {
        pokeb(place.segment, place.offset, 0xA5);
    }
    pc::powerOn(pc::MachineSetup{});
    for (const Place& place : places) {
        EXPECT_EQ(peekb(place.segment, place.offset), 0)
            << std::hex << place.segment << ":" << place.offset;
    }
}

TEST(ModemLines, RtsSelectsBetweenTheDetectorsAndTheLevel) {
    auto source = radio::ParseLineScript("1 1 0 9\n1 0 1 6\n", "test");
    radio::DemodulatorLines lines(*source);
    pc::MachineSetup setup;
    setup.com2 = &lines;
    pc::powerOn(setup);
    const uint16_t status = kCom2ModemControl + kModemStatusFromControl;
    EXPECT_EQ(inportb(kCom1ModemControl + kModemStatusFromControl), 0) << "nothing on COM1";
    outportb(kCom2ModemControl, kModemControlAllOff);
    EXPECT_EQ(inportb(status), 0xE0) << "sync: CTS reads 0; RI and DCD read 1";
    outportb(kCom2ModemControl, kModemControlRts);
    EXPECT_EQ(inportb(kCom2ModemControl), kModemControlRts);
    EXPECT_EQ(inportb(status), 0x90) << "level 9";
    pc::powerOff();
    EXPECT_EQ(inportb(status), 0) << "unwired once the machine is off";
    EXPECT_EQ(inportb(kCom2ModemControl), kModemControlRts) << "the register stays as it was";
    pc::powerOn(pc::MachineSetup{});
}

// Notes every write of the modem-control register that reaches it.
class ListeningLines : public pc::ModemLines {
public:
    explicit ListeningLines(bool hears) : hears_(hears) {}
    bool hearsControl() const override { return hears_; }
    void controlWritten(uint8_t modemControl) override { written.push_back(modemControl); }
    uint8_t status(uint8_t modemControl, pc::MachineTime) override {
        return static_cast<uint8_t>(0xA0 | modemControl);  // bits 0 to 3 never reach the program
    }
    std::vector<uint8_t> written;

private:
    bool hears_;
};

TEST(ModemLines, ControlWritesReachOnlyLinesThatFollowThemAndTheRegisterKeepsThemAnyway) {
    for (const bool hears : {true, false}) {
        ListeningLines lines(hears);
        pc::MachineSetup setup;
        setup.com1 = &lines;
        pc::powerOn(setup);
        outportb(kCom1ModemControl, 0xFF);
        EXPECT_EQ(inportb(kCom1ModemControl), 0x1F) << hears;
        outportb(kCom1ModemControl, kModemControlRts);
        EXPECT_EQ(inportb(kCom1ModemControl), kModemControlRts) << hears;
        EXPECT_EQ(lines.written,
                  hears ? (std::vector<uint8_t>{0x1F, kModemControlRts}) : std::vector<uint8_t>{})
            << "only the five output bits exist";
        EXPECT_EQ(inportb(kCom1ModemControl + kModemStatusFromControl), 0xA0) << hears;
        pc::powerOn(pc::MachineSetup{});
    }
}

// The bus decodes ten address lines: a port number with higher bits set reaches the same
// register, never beyond the UART's eight.
TEST(ModemLines, PortNumbersAboveTheDecodedLinesReachTheSameRegisters) {
    ListeningLines lines(false);
    pc::MachineSetup setup;
    setup.com1 = &lines;
    pc::powerOn(setup);
    constexpr uint16_t kAlias = 0xFC00;
    outportb(kAlias | kCom1ModemControl, kModemControlRts);
    outportb(kAlias | (kCom1Base + 7), 0x5A);  // the scratch register
    EXPECT_EQ(inportb(kCom1ModemControl), kModemControlRts);
    EXPECT_EQ(inportb(kAlias | (kCom1Base + 7)), 0x5A);
    EXPECT_EQ(inportb(kAlias | (kCom1Base + 5)), 0x60) << "line status: transmitter empty";
    EXPECT_EQ(inportb(kAlias | (kCom1ModemControl + kModemStatusFromControl)), 0xA0);
    pc::powerOn(pc::MachineSetup{});
}

}  // namespace
