#pragma once
// What a key does in the command loop: a pure decision, so a table of cases can test it.
#include <cstdint>

struct Command {
    enum class Kind { None, SelectMode, NextColourOrder, Restart, Quit };
    Kind kind = Kind::None;
    uint8_t mode = 0;  // for SelectMode
    bool operator==(const Command&) const = default;
};

// The key's upper-case form, as the loop keeps it: a to z become A to Z.
uint8_t UpperCaseKey(uint8_t key);

// The command of an upper-cased key; P only where colour orders apply.
Command CommandForKey(uint8_t key, bool colourOrdersApply);
