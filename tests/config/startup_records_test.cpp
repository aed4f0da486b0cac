// The whole receiver started on SSTV.CNF records that the dialog never wrote: whatever the 11
// bytes say, the run ends in order (the graphics error screen, or Q) and touches no memory it
// does not own. Meant to run under the sanitizers as well.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "config/config_record.h"
#include "config/graph_mode_table.h"
#include "config_run.h"
#include "platform/bgi_driver_file.h"
#include "platform/graphics.h"
#include "ui/main_program.h"

namespace {

// Enter for the banner, then Q once the receiver runs.
constexpr const char* kKeys = "{Enter} @0.2 q";

class StartUpOnRecord : public testing_support::ScriptedRun {
protected:
    void SetUp() override {
        ScriptedRun::SetUp();
        std::ofstream(file(kIbm8514DriverFile), std::ios::binary)
            << pc::driverFileContent("IBM8514");
    }
    int startOn(const ConfigRecordBytes& bytes) {
        writeFile(kConfigFileName, {bytes.begin(), bytes.end()});
        return run(&MainProgram, kKeys);
    }
};

// Every row of the mode table, with each port and monitor kind and assignments short and long.
TEST_F(StartUpOnRecord, EveryTableRowReachesItsScreen) {
    const std::vector<std::string> assignments = {"", "G", "GRgr", "BBBB"};
    int n = 0;
    for (const GraphModeEntry& entry : kGraphModeTable) {
        for (uint8_t mono = 0; mono <= 1; ++mono) {
            const std::string& letters = assignments[static_cast<std::size_t>(n++) % 4];
            const uint8_t port = static_cast<uint8_t>(1 + n % 3);
            const ConfigRecord record{entry.driver, entry.mode, mono, letters, port};
            SCOPED_TRACE(testing::Message() << entry.name << " mono " << int{mono} << " \""
                                            << letters << "\" port " << int{port});
            ASSERT_EQ(startOn(EncodeConfigRecord(record)), 0);
            const auto screen = pc::video().lastGraphicsScreen();
            ASSERT_TRUE(screen.has_value());
            EXPECT_EQ(screen->width, entry.width);
            EXPECT_EQ(screen->height, entry.height);
        }
    }
}

// Drivers, modes, monitor bytes, lengths and ports at random. Half of the records name a screen
// that the graphics library has (a table row, or 0 for detection), so that the running receiver
// meets the odd monitor bytes, assignments and ports too; the rest mostly reach the error screen.
TEST_F(StartUpOnRecord, RandomRecordsEndInOrder) {
    std::mt19937 random(6);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> smallNumber(-1, 11);
    std::uniform_int_distribution<std::size_t> tableRow(0, kGraphModeTable.size());
    int screensEntered = 0;
    for (int n = 0; n < 96; ++n) {
        ConfigRecordBytes bytes;
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(byte(random));
        }
        int16_t driver = static_cast<int16_t>(smallNumber(random));
        int16_t mode = static_cast<int16_t>(smallNumber(random) / 2);
        if (n % 4 >= 2) {
            const std::size_t row = tableRow(random);
            driver = row < kGraphModeTable.size() ? kGraphModeTable[row].driver : int16_t{DETECT};
            mode = row < kGraphModeTable.size() ? kGraphModeTable[row].mode : mode;
        }
        if (n % 4 != 0) {
            const ConfigRecord drawn = DecodeConfigRecord(bytes);
            const ConfigRecordBytes named = EncodeConfigRecord(
                {driver, mode, drawn.monoMonitor, drawn.outputAssignment, drawn.comPort});
            std::copy(named.begin(), named.begin() + 4, bytes.begin());
        }
        SCOPED_TRACE(testing::Message() << "record " << testing::PrintToString(bytes));
        ASSERT_EQ(startOn(bytes), 0);
        screensEntered += pc::video().lastGraphicsScreen().has_value() ? 1 : 0;
    }
    EXPECT_GE(screensEntered, 40) << "too few records reached the running receiver";
}

}  // namespace
