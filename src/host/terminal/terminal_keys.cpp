/*
 * Turns one key read from the terminal into the key the PC program receives. Function keys are
 * matched by code in a table and their names go through the key script's parser; typed characters
 * pass a few special cases, then the code page lookup. Input that neither path knows gives an
 * empty result.
 */
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include <array>
#include <string>

#include "platform/cp437.h"

namespace host {
namespace {

struct FunctionKey {
    int code;
    const char* name;  // as the key script names it
};

const std::array<FunctionKey, 22> kFunctionKeys = {{
    {KEY_ENTER, "Enter"}, {KEY_BACKSPACE, "Backspace"},
    {KEY_UP, "Up"},       {KEY_DOWN, "Down"},
    {KEY_LEFT, "Left"},   {KEY_RIGHT, "Right"},
    {KEY_PPAGE, "PgUp"},  {KEY_NPAGE, "PgDn"},
    {KEY_HOME, "Home"},   {KEY_END, "End"},
    {KEY_DC, "Del"},      {KEY_BTAB, "Tab"},
    {KEY_F(1), "F1"},     {KEY_F(2), "F2"},
    {KEY_F(3), "F3"},     {KEY_F(4), "F4"},
    {KEY_F(5), "F5"},     {KEY_F(6), "F6"},
    {KEY_F(7), "F7"},     {KEY_F(8), "F8"},
    {KEY_F(9), "F9"},     {KEY_F(10), "F10"},
}};

constexpr char32_t kDelete = 0x7F;  // what most terminals send for Backspace

// Parses a one-key script such as "{Up}" and takes the first key of its first group. The name must
// be one that yields a key, since front() on an empty result is undefined.
ScriptedKey named(const char* name) {
    return ParseKeyScript(std::string("{") + name + "}").front().keys.front();
}

}  // namespace

std::optional<ScriptedKey> PcKeyOfTerminalKey(bool functionKey, uint32_t code) {
    if (functionKey) {
        for (const FunctionKey& k : kFunctionKeys) {
            if (static_cast<uint32_t>(k.code) == code) {
                return named(k.name);
            }
        }
        return std::nullopt;
    }
    // Settled before the code page lookup, so 0x0A gives Enter whatever that lookup holds for it.
    switch (code) {
        case kTerminalCtrlBreak:
            return named("CtrlBreak");
        case '\n':
            return named("Enter");
        case kDelete:
            return named("Backspace");
        default:
            break;
    }
    const int pc = cp437::fromUnicode(static_cast<char32_t>(code));
    if (pc < 0) {
        return std::nullopt;
    }
    return ScriptedKey{ScriptedKey::Kind::Plain, static_cast<uint8_t>(pc)};
}

}  // namespace host
