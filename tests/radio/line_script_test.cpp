#include "radio/line_script.h"

#include <gtest/gtest.h>

#include "radio/input_error.h"

namespace {

using radio::kCaptureTickCycles;

TEST(LineScript, EntryKCoversTickK) {
    auto source = radio::ParseLineScript("# comment\n2 1 0 3\n\n1 0 1 15  # trailing\n", "s");
    const auto at = [&](uint64_t tick, uint64_t within) {
        return source->outputsAt(tick * kCaptureTickCycles + within);
    };
    EXPECT_EQ(at(0, 0).sync, 1);
    EXPECT_EQ(at(1, kCaptureTickCycles - 1).level, 3);
    EXPECT_EQ(at(2, 0).start, 1);
    EXPECT_EQ(at(2, 0).level, 15);
    EXPECT_EQ(at(3, 0).level, 0) << "after the last entry the outputs are 0";
    EXPECT_EQ(at(3, 0).sync, 0);
    EXPECT_EQ(source->endTime(), 3 * kCaptureTickCycles);
}

TEST(LineScript, MalformedLinesAreNamedByNumber) {
    const char* bad[] = {"0 0 0 0",   "1 2 0 0", "1 0 0 16", "1 0 0",
                         "1 0 0 0 0", "x 0 0 0", "-1 0 0 0", "1 0 0 1.5"};
    for (const char* line : bad) {
        try {
            radio::ParseLineScript(std::string("1 0 0 0\n\n") + line + "\n", "f.txt");
            ADD_FAILURE() << line;
        } catch (const radio::InputError& e) {
            EXPECT_NE(std::string(e.what()).find("f.txt: line 3"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(radio::LoadLineScript("/nonexistent/script.txt"), radio::InputError);
}

}  // namespace
