#include "host/picture_saver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/png_file.h"
#include "support/receiver_run.h"

namespace {

pc::ScreenImage Rows(int width, int height) {
    pc::ScreenImage image{width, height, {}, {{0, 0, 0}, {255, 255, 255}}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>(y % 2));
        }
    }
    return image;
}

TEST(PictureSaverScaling, AWholeScreenBecomesFourByThree) {
    struct Case {
        int screenWidth;
        int screenHeight;
        int pictureRows;
        int scaledRows;
    };
    const Case cases[] = {
        {640, 480, 479, 479},  // square pixels stay
        {640, 200, 199, 478},  // CGA rows 2.4 times as high
        {640, 350, 349, 479}, {720, 348, 347, 538}, {1024, 768, 767, 767},
    };
    for (const Case& c : cases) {
        const pc::ScreenImage scaled =
            host::ScaledToFourByThree(Rows(3, c.pictureRows), c.screenWidth, c.screenHeight);
        EXPECT_EQ(scaled.width, 3);
        EXPECT_EQ(scaled.height, c.scaledRows) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(scaled.palette.size(), 2u);
        EXPECT_EQ(scaled.pixels.size(), static_cast<std::size_t>(3 * c.scaledRows));
    }
}

TEST(PictureSaverScaling, NearestRowsKeepTheirOrder) {
    const pc::ScreenImage scaled = host::ScaledToFourByThree(Rows(1, 5), 640, 200);
    // 5 rows 2.4 times as high: 0 0 0 1 1 (1) 2 2 ...
    const std::vector<uint8_t> expected = {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(scaled.pixels, expected);
}

}  // namespace

namespace {

using testing_support::PngImage;

// A white picture of mode L sent with line syncs only, or its first lines; key R starts it.
std::string WhitePicture(int lines = 128) {
    std::string script;
    for (int line = 0; line < lines; ++line) {
        script += "3 1 0 0\n7 0 0 0\n129 0 0 15\n";
    }
    return script;
}

std::vector<std::filesystem::path> SavedFiles(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PictureSaver, SavesAtTheNextStartAtAModeChangeAndNotForAnEmptyPicture) {
    testing_support::ReceiverRun run(testing_support::Configuration{});
    const auto saveDirectory = run.directory() / "saved";
    std::filesystem::create_directories(saveDirectory);
    // Picture 1 from R; R at 5 s begins picture 2 (saving 1); C at 12 s sets up again (saving 2);
    // nothing is drawn in mode C, so the end saves nothing more.
    ASSERT_EQ(run.Run(run.LineInput(WhitePicture()), "{Enter} r @5 r @12 c @end q",
                      saveDirectory.string()),
              0);
    // Neither picture got to its last line; in virtual time they are named by their start
    // within the input.
    const auto files = SavedFiles(saveDirectory);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "input_00-00-00.0_L_partial.png");
    EXPECT_EQ(files[1].filename(), "input_00-00-04.9_L_partial.png");
    for (const auto& file : files) {
        const PngImage png = testing_support::ReadPng(file);
        EXPECT_EQ(png.width, 479u);
        EXPECT_EQ(png.height, 479u);
        EXPECT_EQ(png.at(0, 0), 15) << "the picture's first column";
        EXPECT_EQ(png.palette.size(), 16u);
    }
}

TEST(PictureSaver, TheEndOfTheRunSavesThePictureScaledToFourByThree) {
    testing_support::ReceiverRun run(testing_support::Configuration{1, 4, 0, "", 1});
    const auto saveDirectory = run.directory() / "saved";
    std::filesystem::create_directories(saveDirectory);
    ASSERT_EQ(run.Run(run.LineInput(WhitePicture()), "{Enter} r @end q", saveDirectory.string()),
              0);
    const auto files = SavedFiles(saveDirectory);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "input_00-00-00.0_L.png") << "received to its last line";
    const PngImage png = testing_support::ReadPng(files[0]);
    EXPECT_EQ(png.width, 478u);
    EXPECT_EQ(png.height, 478u) << "199 rows of a 640 x 200 screen shown at 4:3";
    EXPECT_EQ(png.palette.size(), 2u);
    EXPECT_EQ(png.at(0, 0), 1);
}

// Whole or cut short by the lines received, on every screen: on the IBM 8514 the picture's last
// three rows, and on VGA its last row, round to the line after the last and are never drawn.
TEST(PictureSaver, APictureIsWholeWhenReceivedToItsLastLineOnEveryScreen) {
    struct Case {
        testing_support::Configuration config;
        int linesSent;
        const char* name;
    };
    const Case cases[] = {
        {{9, 2, 0, "", 1}, 128, "input_00-00-00.0_L.png"},
        {{6, 1, 0, "", 1}, 128, "input_00-00-00.0_L.png"},
        {{3, 1, 0, "", 1}, 128, "input_00-00-00.0_L.png"},
        {{7, 0, 0, "", 1}, 128, "input_00-00-00.0_L.png"},
        {{9, 2, 0, "", 1}, 64, "input_00-00-00.0_L_partial.png"},
        {{6, 1, 0, "", 1}, 64, "input_00-00-00.0_L_partial.png"},
    };
    for (const Case& c : cases) {
        testing_support::ReceiverRun run(c.config);
        const auto saveDirectory = run.directory() / "saved";
        std::filesystem::create_directories(saveDirectory);
        ASSERT_EQ(run.Run(run.LineInput(WhitePicture(c.linesSent)), "{Enter} r @end q",
                          saveDirectory.string()),
                  0);
        const auto files = SavedFiles(saveDirectory);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename().string(), c.name)
            << "driver " << c.config.driver << ", " << c.linesSent << " lines";
    }
}

}  // namespace
