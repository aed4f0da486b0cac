// The window's keys as the PC's: named keys by their key press, characters by their text.
#include "host/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Kind = ScriptedKey::Kind;

// One key press as SDL reports it, and the key the PC program gets from it; nullopt when the press
// itself gives none.
struct Press {
    SDL_Keycode key;
    uint16_t modifiers;
    std::optional<ScriptedKey> pc;
};

// Extended keys carry the PC's scan codes: F1 is 59 and F10, nine further on, is 68. Ctrl-Break
// has to work with either Ctrl key, hence a case for each.
TEST(SdlKeys, KeyPressesGiveThePcsCodes) {
    const Press cases[] = {
        {SDLK_RETURN, KMOD_NONE, ScriptedKey{Kind::Plain, 13}},
        {SDLK_KP_ENTER, KMOD_NONE, ScriptedKey{Kind::Plain, 13}},
        {SDLK_BACKSPACE, KMOD_NONE, ScriptedKey{Kind::Plain, 8}},
        {SDLK_ESCAPE, KMOD_NONE, ScriptedKey{Kind::Plain, 27}},
        {SDLK_TAB, KMOD_NONE, ScriptedKey{Kind::Plain, 9}},
        {SDLK_UP, KMOD_NONE, ScriptedKey{Kind::Extended, 72}},
        {SDLK_DOWN, KMOD_NONE, ScriptedKey{Kind::Extended, 80}},
        {SDLK_LEFT, KMOD_NONE, ScriptedKey{Kind::Extended, 75}},
        {SDLK_RIGHT, KMOD_NONE, ScriptedKey{Kind::Extended, 77}},
        {SDLK_PAGEUP, KMOD_NONE, ScriptedKey{Kind::Extended, 73}},
        {SDLK_PAGEDOWN, KMOD_NONE, ScriptedKey{Kind::Extended, 81}},
        {SDLK_HOME, KMOD_NONE, ScriptedKey{Kind::Extended, 71}},
        {SDLK_END, KMOD_NONE, ScriptedKey{Kind::Extended, 79}},
        {SDLK_DELETE, KMOD_NONE, ScriptedKey{Kind::Extended, 83}},
        {SDLK_F1, KMOD_NONE, ScriptedKey{Kind::Extended, 59}},
        {SDLK_F10, KMOD_NONE, ScriptedKey{Kind::Extended, 68}},
        {SDLK_PAUSE, KMOD_LCTRL, ScriptedKey{Kind::CtrlBreak, 0}},
        {SDLK_PAUSE, KMOD_RCTRL, ScriptedKey{Kind::CtrlBreak, 0}},
        // Pause alone, letters (they come as text), F11 and F12 give the program nothing.
        {SDLK_PAUSE, KMOD_NONE, std::nullopt},
        {SDLK_q, KMOD_NONE, std::nullopt},
        {SDLK_q, KMOD_LSHIFT, std::nullopt},
        {SDLK_F11, KMOD_NONE, std::nullopt},
        {SDLK_F12, KMOD_NONE, std::nullopt},
    };
    // A letter's press must give nothing, shifted or not: its character arrives as text too, and
    // would otherwise be typed twice.
    for (const Press& c : cases) {
        EXPECT_EQ(PcKeyOfKeyPress(c.key, c.modifiers), c.pc)
            << "key " << c.key << " with modifiers " << c.modifiers;
    }
}

// Text comes in as UTF-8, so one character can take several bytes but becomes a single code: the
// two bytes of ä give 0x84. A character without a code is dropped whole, and those around it stay:
// "1€2" gives 1 and 2. Empty text gives no codes.
TEST(SdlKeys, TypedTextArrivesInCodePage437) {
    EXPECT_EQ(PcCodesOfText("qQ"), (std::vector<uint8_t>{'q', 'Q'}));
    EXPECT_EQ(PcCodesOfText("äöüÄÖÜß"),
              (std::vector<uint8_t>{0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0xE1}));
    EXPECT_EQ(PcCodesOfText("1€2"), (std::vector<uint8_t>{'1', '2'})) << "no euro sign in 437";
    EXPECT_EQ(PcCodesOfText(""), std::vector<uint8_t>{});
}

}  // namespace
}  // namespace host
