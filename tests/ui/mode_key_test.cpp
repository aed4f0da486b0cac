// A mode key while pictures arrive: it clears the picture and nothing is drawn until the next
// start, and one typed during a start tone does not lose the picture that the tone begins; and
// the picture comes only through the serial port that the configuration names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/uart.h"
#include "support/receiver_run.h"
#include "ui/main_program.h"

namespace {

using testing_support::Configuration;
using testing_support::PngImage;
using testing_support::ReceiverRun;

const Configuration kVga{9, 2, 0, "", 1};
constexpr double kTickSeconds = 524 / 1193181.6;
constexpr int kLeadTicks = 2000;  // quiet before the picture's start tone

// A mode L picture of white, after a quiet lead.
std::string WhitePicture() {
    const std::vector<std::vector<uint8_t>> lines(128, std::vector<uint8_t>(129, 15));
    return std::to_string(kLeadTicks) + " 0 0 0\n" + testing_support::PictureLineScript(lines);
}

// Lit pixels of the picture area (479 x 479 on VGA at full size).
int LitInPicture(const PngImage& png) {
    int lit = 0;
    for (int y = 0; y < 479; ++y) {
        for (int x = 1; x <= 479; ++x) {
            lit += png.at(x, y) != 0 ? 1 : 0;
        }
    }
    return lit;
}

std::string At(double seconds) {
    char token[32];
    std::snprintf(token, sizeof token, "@%.4f", seconds);
    return token;
}

int LitAfter(const std::string& keys) {
    ReceiverRun run(kVga);
    EXPECT_EQ(run.Run(run.LineInput(WhitePicture()), keys), 0);
    return LitInPicture(run.Snapshot());
}

TEST(ModeKey, TheCurrentModesKeyClearsThePictureAndNothingIsDrawnUntilTheNextStart) {
    const int whole = LitAfter("{Enter} @end q");
    EXPECT_GT(whole, 479 * 470) << "the picture without the key";
    // Halfway through the picture, and after it.
    const double middle = (kLeadTicks + 128 * 139 / 2) * kTickSeconds;
    EXPECT_EQ(LitAfter("{Enter} " + At(middle) + " l @end q"), 0);
    EXPECT_EQ(LitAfter("{Enter} @end l q"), 0);
}

// The start detector's count goes on across the mode setup that the key makes.
TEST(ModeKey, AModeKeyDuringTheStartToneKeepsThePicture) {
    const double inTheTone = (kLeadTicks + 20) * kTickSeconds;
    EXPECT_GT(LitAfter("{Enter} " + At(inTheTone) + " l @end q"), 479 * 470);
}

// The receiver with the demodulator on one serial port only: the virtual PC wires it to both, and
// the other port's lines are taken away before the program starts.
void ReceiveWithTheDemodulatorOnCom1() {
    pc::com2().detach();
    MainProgram();
}
void ReceiveWithTheDemodulatorOnCom2() {
    pc::com1().detach();
    MainProgram();
}

// The receiver reads the port that the configuration names: 1 for COM1, any other value COM2.
TEST(SerialPort, OnlyTheConfiguredPortBringsThePicture) {
    struct Case {
        uint8_t wired;
        uint8_t configured;
        bool shows;
    };
    const Case cases[] = {{1, 1, true}, {1, 2, false}, {2, 2, true}, {2, 1, false}, {2, 0, true}};
    for (const Case& c : cases) {
        ReceiverRun run({9, 2, 0, "", c.configured});
        run.program =
            c.wired == 1 ? &ReceiveWithTheDemodulatorOnCom1 : &ReceiveWithTheDemodulatorOnCom2;
        // By machine time: an input on a port that is never read never starts, nor ends.
        ASSERT_EQ(run.Run(run.LineInput(WhitePicture()), "{Enter} @9.5 q"), 0);
        const int lit = LitInPicture(run.Snapshot());
        if (c.shows) {
            EXPECT_GT(lit, 479 * 470) << "COM" << int{c.wired} << ", port " << int{c.configured};
        } else {
            EXPECT_EQ(lit, 0) << "COM" << int{c.wired} << ", port " << int{c.configured};
        }
    }
}

}  // namespace
