/*
 * Checks how a key script is parsed and how its keys reach the emulated keyboard over machine
 * time. ParseKeyScript turns the text into groups of keys behind time gates; a KeyFeeder then
 * releases the groups whose gate is open at the moment it is given. The tests read the result back
 * through Drain, as a program on the machine would, so power-on has to come before the first
 * release.
 */
#include "host/key_script.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/machine.h"

namespace {

using host::KeyGroup;
using host::ParseKeyScript;
using Kind = host::ScriptedKey::Kind;

// Asks keyWaiting before each getch, so it ends when the keyboard is empty instead of reading a
// key that is not there. Cursor and function keys show up as two codes, 0 and then the key's own
// number.
std::vector<uint8_t> Drain() {
    std::vector<uint8_t> codes;
    while (pc::keyWaiting()) {
        codes.push_back(getch());
    }
    return codes;
}

TEST(KeyScript, TokensBecomeKeysInOrder) {
    struct Case {
        const char* script;
        std::vector<uint8_t> codes;
    };
    // Blanks only separate tokens, so a space has to be written {Space}. Key names ignore case, as
    // {pgdn} shows, and a letter outside ASCII arrives as its code page number.
    const Case cases[] = {
        {"{Enter}", {13}},
        {"ab c", {'a', 'b', 'c'}},
        {"x{Up}{pgdn}", {'x', 0, 72, 0, 81}},
        {"{Esc}{Backspace}{Tab}{Space}", {27, 8, 9, 32}},
        {"{Left}{Right}{Down}{PgUp}{Home}{End}{Del}",
         {0, 75, 0, 77, 0, 80, 0, 73, 0, 71, 0, 79, 0, 83}},
        {"{F1}{F10}", {0, 59, 0, 68}},
        {"ä", {0x84}},
    };
    for (const Case& c : cases) {
        pc::powerOn(pc::MachineSetup{});
        host::KeyFeeder feeder(ParseKeyScript(c.script));
        feeder.release(0, std::nullopt);
        EXPECT_EQ(Drain(), c.codes) << c.script;
        EXPECT_TRUE(feeder.usedUp());
    }
}

TEST(KeyScript, GatesHoldBackEverythingBehindThem) {
    pc::powerOn(pc::MachineSetup{});
    host::KeyFeeder feeder(ParseKeyScript("a @1.5 b @end c @0 d"));
    // The gates open in script order. At 10.5 s both c and d come out: @0 has long passed, but d
    // still had to wait behind @end.
    feeder.release(0, std::nullopt);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{'a'});
    EXPECT_EQ(feeder.nextMayOpenAt(std::nullopt), pc::machineTimeFromSeconds(1.5));
    // Just short of the gate nothing may come, not even early by rounding.
    feeder.release(pc::machineTimeFromSeconds(1.49), std::nullopt);
    EXPECT_TRUE(Drain().empty());
    feeder.release(pc::machineTimeFromSeconds(1.5), std::nullopt);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{'b'});
    EXPECT_TRUE(feeder.waitsForInputEnd());
    const pc::MachineTime end = pc::machineTimeFromSeconds(10);
    EXPECT_EQ(feeder.nextMayOpenAt(std::nullopt), 0u) << "an end not known may come at once";
    EXPECT_EQ(feeder.nextMayOpenAt(end), pc::machineTimeFromSeconds(10.5));
    feeder.release(pc::machineTimeFromSeconds(10.4), end);
    EXPECT_TRUE(Drain().empty()) << "@end waits half a second after the input's end";
    feeder.release(pc::machineTimeFromSeconds(10.5), end);
    EXPECT_EQ(Drain(), (std::vector<uint8_t>{'c', 'd'}));
    // With the script used up there is no further moment to wait for.
    EXPECT_EQ(feeder.nextMayOpenAt(end), host::kNever);
}

TEST(KeyScript, BadTokensAreNamed) {
    struct Case {
        const char* token;
        const char* says;
    };
    const Case cases[] = {
        {"{Bogus}", "unknown key name"},
        {"{Enter", "unknown key name"},
        {"@", "expected @SECONDS"},
        {"@1.2.3", "expected @SECONDS"},
        {"@x", "expected @SECONDS"},
        {"{F11}", "unknown key name"},
        {"{}", "unknown key name"},
        {"€", "a character without a key"},
        // Machine time would overflow long before 1.55e13 s; the bound is stated.
        {"@1000000.5", "at most 1000000 seconds"},
        {"@15500000000000", "at most 1000000 seconds"},
        // Overlong forms of NUL and of 'a', a surrogate, beyond Unicode, a lone continuation byte.
        {"\xC0\x80", "not valid UTF-8"},
        {"\xE0\x81\xA1", "not valid UTF-8"},
        {"\xF0\x80\x80\x80", "not valid UTF-8"},
        {"\xED\xA0\x80", "not valid UTF-8"},
        {"\xF4\x90\x80\x80", "not valid UTF-8"},
        {"\x80", "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        try {
            // The good key in front makes sure that the message names the faulty token and not
            // merely the start of the script.
            ParseKeyScript(std::string("a ") + c.token);
            // Reached only if the parser accepted the token.
            ADD_FAILURE() << c.token;
        } catch (const host::KeyScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.token), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ParseKeyScript("@1000000 q").back().seconds, 1e6) << "the bound itself is taken";
}

TEST(KeyScript, CtrlBreakIsItsOwnKind) {
    const auto groups = ParseKeyScript("{CtrlBreak}");
    ASSERT_EQ(groups.size(), 1u);
    // Ctrl-Break carries no key code, so its kind alone tells it from a typed key.
    EXPECT_EQ(groups[0].keys, (std::vector<host::ScriptedKey>{{Kind::CtrlBreak, 0}}));
}

}  // namespace
