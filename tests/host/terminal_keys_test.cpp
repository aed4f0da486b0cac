// Keys read from the terminal arrive as the PC's keys: characters in code page 437, the editing
// and function keys as extended keys, and Ctrl-B as Ctrl-Break.
#include "host/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using host::ScriptedKey;
using Kind = ScriptedKey::Kind;

// One key as curses delivers it, and what the PC program should get.
struct KeyCase {
    const char* what;
    // Tells whether the code is a curses KEY_ number or a character. The code alone cannot: 258 is
    // KEY_DOWN as well as the character U+0102.
    bool functionKey;
    uint32_t code;
    // nullopt where the key must be dropped without giving the program anything.
    std::optional<ScriptedKey> expected;
};

// googletest finds this by the type's namespace, so it has to stay beside KeyCase. Without it, a
// failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.what;
}

class TerminalKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, ArriveAsThePcTypesThem) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(host::PcKeyOfTerminalKey(c.functionKey, c.code), c.expected) << c.what;
}

// Terminals differ in what they send, so Enter comes in three forms and Backspace in two, each
// with one PC code. Characters are Unicode numbers turned into code page 437, as 0x00E4 into 0x84.
// Ctrl-B is the character 2 and must be picked out before the plain characters, or it would be
// typed as code 2. The last three cases, F11, a mouse event and the euro sign, have no PC key.
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalKeys,
    testing::Values(
        KeyCase{"a letter", false, 'a', ScriptedKey{Kind::Plain, 'a'}},
        KeyCase{"a-umlaut", false, 0x00E4, ScriptedKey{Kind::Plain, 0x84}},
        KeyCase{"capital O-umlaut", false, 0x00D6, ScriptedKey{Kind::Plain, 0x99}},
        KeyCase{"sharp s", false, 0x00DF, ScriptedKey{Kind::Plain, 0xE1}},
        KeyCase{"Enter as return", false, '\r', ScriptedKey{Kind::Plain, 13}},
        KeyCase{"Enter as line feed", false, '\n', ScriptedKey{Kind::Plain, 13}},
        KeyCase{"keypad Enter", true, KEY_ENTER, ScriptedKey{Kind::Plain, 13}},
        KeyCase{"Backspace as DEL", false, 0x7F, ScriptedKey{Kind::Plain, 8}},
        KeyCase{"Backspace as key", true, KEY_BACKSPACE, ScriptedKey{Kind::Plain, 8}},
        KeyCase{"Escape", false, 27, ScriptedKey{Kind::Plain, 27}},
        KeyCase{"Tab", false, '\t', ScriptedKey{Kind::Plain, 9}},
        KeyCase{"Up", true, KEY_UP, ScriptedKey{Kind::Extended, 72}},
        KeyCase{"Down", true, KEY_DOWN, ScriptedKey{Kind::Extended, 80}},
        KeyCase{"Left", true, KEY_LEFT, ScriptedKey{Kind::Extended, 75}},
        KeyCase{"Right", true, KEY_RIGHT, ScriptedKey{Kind::Extended, 77}},
        KeyCase{"Page Up", true, KEY_PPAGE, ScriptedKey{Kind::Extended, 73}},
        KeyCase{"Page Down", true, KEY_NPAGE, ScriptedKey{Kind::Extended, 81}},
        KeyCase{"Home", true, KEY_HOME, ScriptedKey{Kind::Extended, 71}},
        KeyCase{"End", true, KEY_END, ScriptedKey{Kind::Extended, 79}},
        KeyCase{"Delete", true, KEY_DC, ScriptedKey{Kind::Extended, 83}},
        KeyCase{"F1", true, static_cast<uint32_t>(KEY_F(1)), ScriptedKey{Kind::Extended, 59}},
        KeyCase{"F10", true, static_cast<uint32_t>(KEY_F(10)), ScriptedKey{Kind::Extended, 68}},
        KeyCase{"Ctrl-B", false, 0x02, ScriptedKey{Kind::CtrlBreak, 0}},
        KeyCase{"F11, which the PC program never sees", true, static_cast<uint32_t>(KEY_F(11)),
                std::nullopt},
        KeyCase{"a mouse event", true, KEY_MOUSE, std::nullopt},
        KeyCase{"the euro sign, not in the code page", false, 0x20AC, std::nullopt}));

}  // namespace
