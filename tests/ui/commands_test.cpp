/*
 * Sends raw key bytes through UpperCaseKey and then CommandForKey, and compares the whole Command,
 * kind and argument together. A key without a meaning must give the default Command.
 */
#include "ui/commands.h"

#include <gtest/gtest.h>

namespace {

using Kind = Command::Kind;

TEST(Commands, KeysAreUpperCasedThenLookedUp) {
    struct Case {
        uint8_t key;
        bool ordersApply;
        Command command;
    };
    // The two P rows show what ordersApply decides: with false, P gives the same empty command as
    // an unknown key. For Q and R the flag is false and they still work.
    const Case cases[] = {
        {'l', false, {Kind::SelectMode, 0}},
        {'M', false, {Kind::SelectMode, 1}},
        {'h', false, {Kind::SelectMode, 2}},
        {'C', false, {Kind::SelectMode, 3}},
        {'k', false, {Kind::SelectMode, 4}},
        {'x', false, {Kind::SelectMode, 5}},
        {'p', true, {Kind::NextColourOrder, 0}},
        {'P', false, {}},
        {'r', false, {Kind::Restart, 0}},
        {'q', false, {Kind::Quit, 0}},
        {' ', false, {}},
        {0, false, {}},
        {'z', true, {}},
        {0x84, false, {}},
        // The second codes of extended keys: cursor up is H, Page Down is Q.
        {72, false, {Kind::SelectMode, 2}},
        {81, false, {Kind::Quit, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandForKey(UpperCaseKey(c.key), c.ordersApply), c.command) << int{c.key};
    }
}

TEST(Commands, OnlyLettersChangeCase) {
    EXPECT_EQ(UpperCaseKey('a'), 'A');
    EXPECT_EQ(UpperCaseKey('z'), 'Z');
    EXPECT_EQ(UpperCaseKey('Q'), 'Q');
    // '{' follows 'z' in ASCII, so it catches a range that reaches one character too far.
    EXPECT_EQ(UpperCaseKey('{'), '{');
    EXPECT_EQ(UpperCaseKey(0x84), 0x84) << "no umlauts";
}

}  // namespace
