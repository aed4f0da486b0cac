#pragma once
// The terminal's keyboard as the PC's: which key a key read from the terminal gives.
#include <cstdint>
#include <optional>

#include "host/key_script.h"

namespace host {

// The key that types Ctrl-Break in the terminal (Ctrl-C stops the run, as it always does).
constexpr char32_t kTerminalCtrlBreak = 0x02;  // Ctrl-B

// The PC key of what the terminal library read: a function key (its KEY_ code) or a typed
// character (a code point). Nothing for keys the PC program never sees or characters that code
// page 437 lacks.
std::optional<ScriptedKey> PcKeyOfTerminalKey(bool functionKey, uint32_t code);

}  // namespace host
