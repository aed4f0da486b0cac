/*
 * Decides what a key means without changing any state. Mode keys are looked up first, so they take
 * precedence over P, R and Q.
 */
#include "ui/commands.h"

#include "mode/mode_table.h"

uint8_t UpperCaseKey(uint8_t key) {
    return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

Command CommandForKey(uint8_t key, bool colourOrdersApply) {
    if (const int mode = ModeForKey(static_cast<char>(key)); mode >= 0) {
        return Command{Command::Kind::SelectMode, static_cast<uint8_t>(mode)};
    }
    switch (key) {
        case 'P':
            // Elsewhere P gives the default command, kind None, which changes nothing when
            // executed.
            return colourOrdersApply ? Command{Command::Kind::NextColourOrder, 0} : Command{};
        case 'R':
            return Command{Command::Kind::Restart, 0};
        case 'Q':
            return Command{Command::Kind::Quit, 0};
        default:
            return Command{};
    }
}
