#pragma once
// The window's keyboard as the PC's: which key code a key press or typed text gives.
#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/key_script.h"

namespace host {

// The PC key of a key press that types no text (Enter, Escape, Backspace, Tab, the arrows,
// Page Up/Down, Home, End, Delete, F1 to F10, Ctrl with Pause as Ctrl-Break); nothing for the
// keys that arrive as text or that the PC program never sees.
std::optional<ScriptedKey> PcKeyOfKeyPress(SDL_Keycode key, uint16_t modifiers);

// The code page 437 codes of typed text (UTF-8); characters that the code page lacks are dropped.
std::vector<uint8_t> PcCodesOfText(const char* utf8);

}  // namespace host
