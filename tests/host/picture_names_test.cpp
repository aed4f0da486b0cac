#include "host/picture_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/receiver_run.h"

namespace {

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
    testing_support::ReceiverRun run(testing_support::Configuration{});
    const std::filesystem::path dir = run.directory();
    const auto take = [&](const std::filesystem::path& file) { std::ofstream(file) << "x"; };
    EXPECT_EQ(host::FreePictureFile(dir, "a_L", false), dir / "a_L.png");
    EXPECT_EQ(host::FreePictureFile(dir, "a_L", true), dir / "a_L_partial.png");
    take(dir / "a_L.png");
    take(dir / "a_L_2.png");
    EXPECT_EQ(host::FreePictureFile(dir, "a_L", false), dir / "a_L_3.png");
    EXPECT_EQ(host::FreePictureFile(dir, "a_L", true), dir / "a_L_partial.png");
    take(dir / "a_L_partial.png");
    EXPECT_EQ(host::FreePictureFile(dir, "a_L", true), dir / "a_L_2_partial.png");
}

}  // namespace
