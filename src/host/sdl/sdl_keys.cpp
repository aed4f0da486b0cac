/*
 * Turns SDL key presses and typed text into the PC's key codes by two separate paths. A press is
 * looked up by name and goes through the key script's own parser, so the window and a script give
 * the same key. Text is converted one character at a time.
 */
#include "host/sdl/sdl_keys.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace host {
namespace {

struct KeyName {
    SDL_Keycode key;
    const char* name;  // as the key script names it
};

const std::array<KeyName, 24> kKeyNames = {{
    {SDLK_RETURN, "Enter"},  {SDLK_KP_ENTER, "Enter"},
    {SDLK_ESCAPE, "Esc"},    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},       {SDLK_UP, "Up"},
    {SDLK_DOWN, "Down"},     {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},   {SDLK_PAGEUP, "PgUp"},
    {SDLK_PAGEDOWN, "PgDn"}, {SDLK_HOME, "Home"},
    {SDLK_END, "End"},       {SDLK_DELETE, "Del"},
    {SDLK_F1, "F1"},         {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},         {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},         {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},         {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},         {SDLK_F10, "F10"},
}};

const char* scriptNameOf(SDL_Keycode key, uint16_t modifiers) {
    // KMOD_CTRL covers the left and right Ctrl keys; Pause alone is not in the table and gives
    // nullptr.
    if (key == SDLK_PAUSE && (modifiers & KMOD_CTRL) != 0) {
        return "CtrlBreak";
    }
    for (const KeyName& k : kKeyNames) {
        if (k.key == key) {
            return k.name;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<ScriptedKey> PcKeyOfKeyPress(SDL_Keycode key, uint16_t modifiers) {
    const char* name = scriptNameOf(key, modifiers);
    if (name == nullptr) {
        return std::nullopt;
    }
    // "Up" is parsed as "{Up}"; both front() calls need a result, so each table name must be one
    // the parser knows.
    return ParseKeyScript(std::string("{") + name + "}").front().keys.front();
}

std::vector<uint8_t> PcCodesOfText(const char* utf8) {
    std::vector<uint8_t> codes;
    const std::size_t length = std::strlen(utf8);
    std::size_t i = 0;
    while (i < length) {
        // decodeUtf8 must move i on, as nothing else here advances the loop.
        const int code = cp437::fromUnicode(cp437::decodeUtf8(utf8, length, i));
        if (code >= 0) {
            codes.push_back(static_cast<uint8_t>(code));
        }
    }
    return codes;
}

}  // namespace host
