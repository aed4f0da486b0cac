/*
 * Checks how saved pictures are named: from their start within the input, from the wall clock,
 * from the stem of the input's own name, and with a number or a partial mark added. The naming
 * functions are called directly and their results compared with tables of expected names. The
 * tests themselves create no files or directories.
 */
#include "host/picture_names.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// For example, 3723.45 s is 3600 + 120 + 3.45, so 1 hour, 2 minutes and 3.4 seconds with the rest
// of the fraction dropped.
TEST(PictureNames, ByTheStartWithinTheInput) {
    struct Case {
        double seconds;
        const char* name;
    };
    const Case cases[] = {
        {0, "rec_00-00-00.0_C"},
        {-0.5, "rec_00-00-00.0_C"},       // a start before the input's own: its beginning
        {59.99, "rec_00-00-59.9_C"},      // cut, so that it never sorts after a later start
        {3723.45, "rec_01-02-03.4_C"},    // hours, minutes, seconds
        {360000.0, "rec_100-00-00.0_C"},  // beyond 99 hours the hours just grow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::InputTimePictureName("rec", c.seconds, 'C'), c.name) << c.seconds;
    }
}

TEST(PictureNames, WallClockNamesHaveDateTimeAndMode) {
    const std::string name = host::WallClockPictureName(std::time(nullptr), 'K');
    // 10 characters of date, an underscore, 8 of time and 2 for the mode make 21. The clock's
    // value is unknown here, so only the layout is compared.
    ASSERT_EQ(name.size(), 21u) << name;
    EXPECT_EQ(name.substr(name.size() - 2), "_K");
    EXPECT_EQ(name[4], '-');
    EXPECT_EQ(name[10], '_');
    EXPECT_EQ(name[13], '-');
}

TEST(PictureNames, InputStems) {
    const std::pair<const char*, const char*> cases[] = {
        {"demo", "demo"},
        {"demo:C", "demo"},
        {"pcm:-", "stdin"},
        {"pcm:dir/air.raw", "air"},
        {"wav:some/where/recording.flac", "recording"},
        {"lines:picture.txt", "picture"},
        {"wav:noextension", "noextension"},
    };
    for (const auto& [input, stem] : cases) {
        EXPECT_EQ(host::InputStem(input), stem) << input;
    }
}

TEST(PictureNames, TakenNamesGetANumberAndPartialComesLast) {
    const std::filesystem::path dir = "pictures";
    const struct {
        bool partial;
        int n;
        const char* file;
    } cases[] = {
        {false, 1, "a_L.png"},        {false, 2, "a_L_2.png"},        {false, 3, "a_L_3.png"},
        {true, 1, "a_L_partial.png"}, {true, 2, "a_L_2_partial.png"},
    };
    // The first choice is the bare name; the number goes in front of the partial mark.
    for (const auto& c : cases) {
        EXPECT_EQ(host::PictureFileChoice(dir, "a_L", c.partial, c.n), dir / c.file) << c.file;
    }
}

}  // namespace
