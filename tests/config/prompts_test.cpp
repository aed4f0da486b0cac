// The console prompts: the shown default, the accepted and rejected answers, the bell and the
// fresh default at the same spot, and where the cursor ends.
#include "config/prompts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "config_run.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace {

using testing_support::screenRow;

// Drives the number and yes/no prompts with scripted keys and then reads the result, the bell
// count and two screen rows. The parameterised tests need the program to end with exit code 0,
// while the waiting tests let the script run dry so that the screen shows a prompt still open.
// Screen and bell are read after run returns, from the state the machine was left in. ParseNumber
// is tested directly, without a machine.
constexpr int kQuestionRow = 5;
// Seven characters from the first column, so the answer begins at 0-based column 7, which the
// cursor checks expect.
constexpr const char* kQuestion = "Frage: ";

// The question at row 5, the answer behind it, then a marker where the cursor ended.
void askAfterQuestion(const std::function<void()>& ask) {
    gotoxy(1, kQuestionRow);
    consoleWrite(kQuestion);
    ask();
    // Reached only when the prompt returns, so a prompt still waiting leaves row 6 empty.
    consoleWrite("#");
}

// In keys, braces name a special key and other characters are typed as they stand. answerRow has
// no blanks at its end because screenRow cuts them: an empty answer reads "Frage:" without the
// space of the question.
struct NumberCase {
    const char* keys;
    int32_t minimum;
    int32_t maximum;
    int32_t defaultAnswer;
    int32_t result;
    uint64_t bells;
    const char* answerRow;  // row 5 after the accepted answer
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its keys
// instead of by the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.keys;
}

// ScriptedRun is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AskNumberAnswers : public testing_support::ScriptedRun,
                         public testing::WithParamInterface<NumberCase> {};

TEST_P(AskNumberAnswers, GiveTheNumberOrTheDefaultAndRingForEveryRejection) {
    const NumberCase& c = GetParam();
    // Outside the range of every case, so a result that was never assigned cannot pass.
    int32_t result = -999;
    // A script that runs dry gives another exit code and stops the test here, before an unfinished
    // screen is compared.
    ASSERT_EQ(run(
                  [&] {
                      askAfterQuestion(
                          [&] { result = AskNumber(c.minimum, c.maximum, c.defaultAnswer); });
                  },
                  c.keys),
              0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(pc::bellCount(), c.bells);
    EXPECT_EQ(screenRow(kQuestionRow), c.answerRow);
    EXPECT_EQ(screenRow(kQuestionRow + 1), "#") << "the cursor ends at the start of the next line";
}

// Each bell stands for one rejected answer, not for one wrong key: "+", "$", "x" and "3x" ring
// four times before 2 is accepted. After 9 is refused for exceeding 8, Enter alone takes the
// default 1, so a rejection does not use up the default.
INSTANTIATE_TEST_SUITE_P(
    Prompts, AskNumberAnswers,
    testing::Values(
        NumberCase{"3{Enter}", 1, 8, 1, 3, 0, "Frage: 3"},
        NumberCase{"{Space}3{Enter}", 1, 8, 1, 3, 0, "Frage:  3"},
        NumberCase{"$8{Enter}", 1, 8, 1, 8, 0, "Frage: $8"},
        NumberCase{"+2{Enter}", 1, 8, 1, 2, 0, "Frage: +2"},
        NumberCase{"1{Enter}", 1, 8, 1, 1, 0, "Frage: 1"},
        NumberCase{"8{Enter}", 1, 8, 1, 8, 0, "Frage: 8"},
        // Enter alone: the default, and the shown default was removed by that first key.
        NumberCase{"{Enter}", 1, 8, 1, 1, 0, "Frage:"},
        // The first key removes the whole shown default, not only the place it overwrites.
        NumberCase{"3{Enter}", 1, 20, 12, 3, 0, "Frage: 3"},
        NumberCase{"-$1F{Enter}", -40, 0, -1, -31, 0, "Frage: -$1F"},
        NumberCase{"$a{Enter}", 1, 20, 1, 10, 0, "Frage: $a"},
        NumberCase{"4{Backspace}5{Enter}", 1, 8, 1, 5, 0, "Frage: 5"},
        // Rejections: the bell, and the next answer is typed at the same spot.
        NumberCase{"3{Space}{Enter}4{Enter}", 1, 8, 1, 4, 1, "Frage: 4"},
        NumberCase{"0{Enter}5{Enter}", 1, 8, 1, 5, 1, "Frage: 5"},
        NumberCase{"9{Enter}{Enter}", 1, 8, 1, 1, 1, "Frage:"},
        NumberCase{"{Space}{Space}{Space}{Enter}2{Enter}", 1, 8, 1, 2, 1, "Frage: 2"},
        NumberCase{"12345678901{Enter}2{Enter}", 1, 8, 1, 2, 1, "Frage: 2"},
        NumberCase{"+{Enter}${Enter}x{Enter}3x{Enter}2{Enter}", 1, 8, 1, 2, 4, "Frage: 2"},
        NumberCase{"-1{Enter}1{Enter}", 1, 8, 1, 1, 1, "Frage: 1"}));

using PromptWaiting = testing_support::ScriptedRun;

// The run ends where the prompt waits for a key that the script does not have, so the screen
// shows what the user sees then.
TEST_F(PromptWaiting, AskNumberShowsItsDefaultUntilAKeyAndAgainAfterARejection) {
    // The default 12 is shown although it lies outside 1 to 8, so showing it involves no range
    // check.
    const auto ask = [] { askAfterQuestion([] { AskNumber(1, 8, 12); }); };
    EXPECT_EQ(run(ask, ""), host::kScriptEndedExitCode);
    EXPECT_EQ(screenRow(kQuestionRow), "Frage: 12");
    EXPECT_EQ(pc::video().cursor().column, 7) << "the cursor stands on the default";

    // 123456 is a number but above 8. It is also longer than the default, so digits left behind by
    // an incomplete erase would show after the 12.
    EXPECT_EQ(run(ask, "123456{Enter}"), host::kScriptEndedExitCode);
    EXPECT_EQ(screenRow(kQuestionRow), "Frage: 12") << "the rejected answer is gone";
    EXPECT_EQ(screenRow(kQuestionRow + 1), "");
    EXPECT_EQ(pc::bellCount(), 1u);
    EXPECT_EQ(pc::video().cursor().column, 7);
    EXPECT_EQ(pc::video().cursor().row, kQuestionRow - 1);
}

TEST_F(PromptWaiting, AskYesNoShowsItsLetterUntilAnAnswerAndAgainAfterARejection) {
    // Three wrong letters before one Enter make one rejection and one bell, and the J of the
    // default true comes back.
    EXPECT_EQ(run([] { askAfterQuestion([] { AskYesNo(true); }); }, "xyz{Enter}"),
              host::kScriptEndedExitCode);
    EXPECT_EQ(screenRow(kQuestionRow), "Frage: J");
    EXPECT_EQ(screenRow(kQuestionRow + 1), "");
    EXPECT_EQ(pc::bellCount(), 1u);
    EXPECT_EQ(pc::video().cursor().column, 7);
    EXPECT_EQ(pc::video().cursor().row, kQuestionRow - 1);
}

struct YesNoCase {
    const char* keys;
    bool defaultAnswer;
    bool result;
    uint64_t bells;
    const char* answerRow;
};

void PrintTo(const YesNoCase& c, std::ostream* os) {
    *os << c.keys;
}

class AskYesNoAnswers : public testing_support::ScriptedRun,
                        public testing::WithParamInterface<YesNoCase> {};

TEST_P(AskYesNoAnswers, TakeTheFirstLetterOrTheDefaultAndRingForEveryRejection) {
    const YesNoCase& c = GetParam();
    // Starts as the opposite of the expected answer, so a prompt that assigns nothing fails the
    // case.
    bool result = !c.result;
    ASSERT_EQ(run([&] { askAfterQuestion([&] { result = AskYesNo(c.defaultAnswer); }); }, c.keys),
              0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(pc::bellCount(), c.bells);
    EXPECT_EQ(screenRow(kQuestionRow), c.answerRow);
    EXPECT_EQ(screenRow(kQuestionRow + 1), "#");
}

// Only the first character decides, in either case of the letter: "Nein" and "jx" are accepted,
// but a blank before the j is refused. An English y is no yes, so "1" and "y" ring twice before
// "ja" is taken.
INSTANTIATE_TEST_SUITE_P(Prompts, AskYesNoAnswers,
                         testing::Values(
                             // Enter alone keeps the shown letter on the screen.
                             YesNoCase{"{Enter}", false, false, 0, "Frage: N"},
                             YesNoCase{"{Enter}", true, true, 0, "Frage: J"},
                             YesNoCase{"j{Enter}", false, true, 0, "Frage: j"},
                             YesNoCase{"J{Enter}", false, true, 0, "Frage: J"},
                             YesNoCase{"n{Enter}", true, false, 0, "Frage: n"},
                             YesNoCase{"Nein{Enter}", true, false, 0, "Frage: Nein"},
                             YesNoCase{"jx{Enter}", false, true, 0, "Frage: jx"},
                             YesNoCase{"x{Enter}{Enter}", false, false, 1, "Frage: N"},
                             YesNoCase{"{Space}j{Enter}n{Enter}", true, false, 1, "Frage: n"},
                             YesNoCase{"1{Enter}y{Enter}ja{Enter}", false, true, 2, "Frage: ja"}));

// An empty number means that the text must be refused, which keeps a refusal apart from a valid 0.
struct ParseCase {
    const char* text;
    std::optional<int32_t> number;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class NumberText : public testing::TestWithParam<ParseCase> {};

TEST_P(NumberText, Converts) {
    EXPECT_EQ(ParseNumber(GetParam().text), GetParam().number) << '"' << GetParam().text << '"';
}

// Blanks may stand only in front, and a sign comes before the $. The range applies to the signed
// value: $80000000 is 2147483648, one more than INT32_MAX, and is refused, while -$80000000 is
// exactly INT32_MIN and is accepted. Length alone is no reason to refuse, as the many leading
// zeros before 42 show. The row of nines exceeds even 64 bits, so a sum that wraps around
// unnoticed could pass for a number.
INSTANTIATE_TEST_SUITE_P(
    Prompts, NumberText,
    testing::Values(ParseCase{"3", 3}, ParseCase{"   3", 3}, ParseCase{"+2", 2},
                    ParseCase{"-2", -2}, ParseCase{" -7", -7}, ParseCase{"0", 0},
                    ParseCase{"0000000000000000000042", 42}, ParseCase{"$8", 8},
                    ParseCase{"$fF", 255}, ParseCase{"-$10", -16},
                    ParseCase{"2147483647", INT32_MAX}, ParseCase{"-2147483648", INT32_MIN},
                    ParseCase{"$7FFFFFFF", INT32_MAX}, ParseCase{"-$80000000", INT32_MIN},
                    // Not numbers.
                    ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt},
                    ParseCase{"+", std::nullopt}, ParseCase{"-", std::nullopt},
                    ParseCase{"$", std::nullopt}, ParseCase{"-$", std::nullopt},
                    ParseCase{"3 ", std::nullopt}, ParseCase{"1 2", std::nullopt},
                    ParseCase{"- 1", std::nullopt}, ParseCase{"+-1", std::nullopt},
                    ParseCase{"$$1", std::nullopt}, ParseCase{"1$", std::nullopt},
                    ParseCase{"$G", std::nullopt}, ParseCase{"12a", std::nullopt},
                    ParseCase{"3.0", std::nullopt},
                    // Beyond 32 bits.
                    ParseCase{"2147483648", std::nullopt}, ParseCase{"-2147483649", std::nullopt},
                    ParseCase{"$80000000", std::nullopt}, ParseCase{"12345678901", std::nullopt},
                    ParseCase{"99999999999999999999999999", std::nullopt},
                    ParseCase{"$FFFFFFFFFFFFFFFFFFFF", std::nullopt}));

}  // namespace
