/*
 * Brings a machine up to the point just before the first mode setup. The order matters: the driver
 * file must be in the directory and the machine powered on before the settings are stored, and the
 * graphics mode must be running before the image row can be sized.
 */
#include "support/mode_rig.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "capture/line_store.h"
#include "config/configuration.h"
#include "mode/picture_geometry.h"
#include "mode/sample_clock.h"
#include "platform/bgi_driver_file.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "render/image_row.h"
#include "ui/data_segment.h"

namespace testing_support {
namespace {

std::atomic<int> rigs{0};

}  // namespace

ModeRig::ModeRig(int16_t driver, int16_t mode, uint8_t mono, const char* assignment) {
    directory_ = std::filesystem::temp_directory_path() /
                 ("sstv-mode-" + std::to_string(getpid()) + "-" + std::to_string(rigs++));
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / kIbm8514DriverFile) << pc::driverFileContent("IBM8514");
    pc::MachineSetup setup;
    setup.currentDirectory = directory_;
    pc::powerOn(setup);
    LoadDataSegment();
    graphDriver = driver;
    graphMode = mode;
    monoMonitor = mono;
    outputAssignment = assignment;
    registerbgidriver(CGA_driver);
    registerbgidriver(EGAVGA_driver);
    registerbgidriver(Herc_driver);
    registerbgidriver(ATT_driver);
    // initgraph takes pointers to int, so the 16-bit settings are passed through local copies.
    int d = driver;
    int m = mode;
    initgraph(&d, &m, "");
    savedTimerVector = getvect(kTimerVector);
    AllocateLineStore();
    // Room for two full-width scan lines, rows 0 and 1; getmaxx depends on the mode just entered.
    ImageRow = hostAddress(getmem(static_cast<uint16_t>(imagesize(0, 0, getmaxx(), 1))));
}

ModeRig::~ModeRig() {
    // Moves the machine off the directory before that is deleted.
    pc::powerOn(pc::MachineSetup{});
    std::filesystem::remove_all(directory_);
}

}  // namespace testing_support
