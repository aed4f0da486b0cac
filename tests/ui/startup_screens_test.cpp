// The start-up screens as the text memory holds them after runs without a window: the banner,
// the graphics error screen, the wrong-driver warning that graphics mode covers, and detection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/configuration.h"
#include "platform/bgi_driver_file.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/video_adapter.h"
#include "support/receiver_run.h"

namespace {

using testing_support::Configuration;
using testing_support::ReceiverRun;

const Configuration kVga{9, 2, 0, "", 1};

// The characters of a screen row (1-based), blanks at its end removed.
std::string Row(int row) {
    std::string text;
    for (int column = 0; column < pc::kTextColumns; ++column) {
        text += static_cast<char>(pc::video().cell(column, row - 1).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string Quiet(ReceiverRun& run) {
    return run.LineInput("2000 0 0 0\n");
}

TEST(StartUpScreens, TheBannerShowsTheBlockLettersTheRuleAndTheAuthorRow) {
    ReceiverRun run(kVga);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.Run(Quiet(run), ""), 3) << "it waits for Enter";
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(pc::video().mode().graphics);
    const std::string block = "\xDB";
    const std::string letters[] = {
        "                ████    ████   █████   █     █      ███      ███",
        "               █       █         █     █     █     █   █    █   █",
        "                ███    ████      █      █   █        ██       ██",
        "                   █       █     █       █ █        █        █",
        "               ████    ████      █        █        █████  █ █████",
    };
    EXPECT_EQ(Row(1), "");
    for (int i = 0; i < 5; ++i) {
        std::string expected = letters[i];
        for (std::size_t at = expected.find("█"); at != std::string::npos;
             at = expected.find("█")) {
            expected.replace(at, std::string("█").size(), block);
        }
        EXPECT_EQ(Row(2 + i), expected) << "row " << 2 + i;
    }
    EXPECT_EQ(Row(10),
              "Bitte ENTER dr\x81"
              "cken ->");
    EXPECT_EQ(Row(24), std::string(80, '\xC4'));
    EXPECT_EQ(Row(25),
              "       SSTV-Programm f. IBM's und Kompatible               de QX7ZR (1989)");
}

// A graphics initialisation that fails writes the library's text below the banner and ends.
TEST(StartUpScreens, TheErrorScreenNamesTheMissingDriverFile) {
    struct Case {
        Configuration config;
        const char* removed;  // a driver file taken away before the run, or none
        const char* text;
    };
    const Case cases[] = {
        {{IBM8514, 1, 0, "", 1}, kIbm8514DriverFile, "Device driver file not found (IBM8514.BGI)"},
        // Detection registers no image, so the driver it finds is read from its file.
        {{DETECT, 0, 0, "", 1}, nullptr, "Device driver file not found (EGAVGA.BGI)"},
        {{VGA, 0, 0, "", 1}, nullptr, "Invalid graphics mode for selected driver"},
    };
    for (const Case& c : cases) {
        ReceiverRun run(c.config);
        if (c.removed != nullptr) {
            std::filesystem::remove(run.directory() / c.removed);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(run.Run(Quiet(run), "{Enter}"), 0) << c.text;
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(pc::video().mode().graphics);
        EXPECT_EQ(Row(12), c.text);
        EXPECT_EQ(Row(13), "");
        EXPECT_EQ(Row(14), "Bitte beheben Sie den Fehler und starten das Programm neu.");
        EXPECT_EQ(Row(25).substr(7, 37), "SSTV-Programm f. IBM's und Kompatible")
            << "below the banner";
    }
}

// The warning is written on the text screen between the two graphics modes; graphics mode
// covers it, and the text memory keeps it.
TEST(StartUpScreens, TheWrongDriverWarningStandsUnderTheGraphicsScreen) {
    ReceiverRun run(kVga);
    testing::internal::CaptureStderr();
    run.Run(Quiet(run), "{Enter}");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(pc::video().mode().graphics);
    EXPECT_EQ(Row(1),
              "+++Achtung: evtl. falscher Graphiktreiber installiert. (\x8E"
              "ndern mit ZIB/C)");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3),
              "Bitte \"Q\" dr\x81"
              "cken");
}

// initgraph writes back what detection found: the VGA in mode 2, and its renderer draws.
TEST(StartUpScreens, DetectionGoesOnWithTheDriverAndModeFound) {
    ReceiverRun run({DETECT, 0, 0, "", 1});
    std::ofstream(run.directory() / "EGAVGA.BGI", std::ios::binary)
        << pc::driverFileContent("EGAVGA");
    ASSERT_EQ(run.Run("demo", "{Enter} @end q"), 0);
    EXPECT_EQ(graphDriver, VGA);
    EXPECT_EQ(graphMode, 2);
    const testing_support::PngImage png = run.Snapshot();
    ASSERT_EQ(png.width, 640u);
    ASSERT_EQ(png.height, 480u);
    int lit = 0;
    for (int y = 0; y < 479; ++y) {
        for (int x = 1; x < 480; ++x) {
            lit += png.at(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 479 * 479 / 4) << "the demo picture was drawn";
}

}  // namespace
