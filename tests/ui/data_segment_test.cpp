// Every run starts from the program's own starting data, whatever an earlier run or a test left in
// the receiver's variables.
#include <gtest/gtest.h>

#include <string>

#include "capture/capture_state.h"
#include "config/configuration.h"
#include "mode/picture_geometry.h"
#include "platform/ports.h"
#include "render/colour_order.h"
#include "support/receiver_run.h"

namespace {

using testing_support::Configuration;
using testing_support::ReceiverRun;

// Mode L on a VGA screen, started by R: lines of syncs and levels that step along each line.
testing_support::PngImage Receive() {
    std::string script;
    for (int line = 0; line < 128; ++line) {
        script += "3 1 0 0\n7 0 0 0\n";
        for (int level = 0; level < 16; ++level) {
            script += "8 0 0 " + std::to_string(level) + "\n";
        }
        script += "1 0 0 15\n";
    }
    ReceiverRun run(Configuration{});
    EXPECT_EQ(run.Run(run.LineInput(script), "{Enter} r @end q"), 0);
    return run.Snapshot();
}

void FakeRenderer() {}

TEST(DataSegment, ARunIsTheSameWhateverTheVariablesHeldBefore) {
    const testing_support::PngImage fresh = Receive();
    // What an interrupted run or a test could leave behind.
    syncInput = startInput = lineSyncLatch = 1;
    startArmed = 1;
    startRunCount = 29;
    skipCount = 7;
    captureLineIndex = 55;
    displayRow = 300;
    modemControlAddress = kCom2ModemControl;
    comPort = 2;
    outputAssignment = "rrrr";
    currentSstvMode = 5;
    colourMode = 1;
    colourOrder = 2;
    speedFactor = 0.25;
    currentRenderer = &FakeRenderer;
    const testing_support::PngImage again = Receive();
    EXPECT_EQ(again.palette, fresh.palette);
    EXPECT_TRUE(again.pixels == fresh.pixels) << "the same picture";
}

}  // namespace
