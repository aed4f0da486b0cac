// The graphics drivers: the screens they set, the built-in images and the driver files.
#include <fstream>
#include <iterator>

#include "platform/bgi_driver_file.h"
#include "platform/graphics_state.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace pc {
namespace {

// Lists the supported driver and mode pairs and decides whether a pair's driver can be used. The
// lookups scan this table, and loadDriver then accepts the screen's family if it was registered,
// or else checks its driver file. Registration is kept in the shared library state, so it has to
// come before the load that relies on it.
constexpr std::array<GraphicsScreen, 8> kScreens = {{
    {CGA, 4, 639, 199, 4167, 1, ColourOutput::TwoColour, DriverFamily::Cga},
    {MCGA, 5, 639, 479, 10000, 1, ColourOutput::TwoColour, DriverFamily::Cga},
    {EGA, 0, 639, 199, 4500, 4, ColourOutput::EgaBits, DriverFamily::EgaVga},
    {EGA, 1, 639, 349, 7750, 4, ColourOutput::EgaBits, DriverFamily::EgaVga},
    {HERCMONO, 0, 719, 347, 7500, 1, ColourOutput::TwoColour, DriverFamily::Herc},
    {ATT400, 5, 639, 399, 8750, 1, ColourOutput::TwoColour, DriverFamily::Att},
    {VGA, 2, 639, 479, 10000, 4, ColourOutput::Dac, DriverFamily::EgaVga},
    {IBM8514, 1, 1023, 767, 10000, 4, ColourOutput::Dac, DriverFamily::Ibm8514},
}};

// What registerbgidriver returns for a family: the first driver number it serves.
constexpr std::array<int, kDriverFamilies> kFamilyDriver = {CGA, EGA, HERCMONO, ATT400, IBM8514};

// Indexed by DriverFamily, like kFamilyDriver, so both must follow the order of that enumeration.
constexpr std::array<const char*, kDriverFamilies> kFamilyFile = {
    "CGA.BGI", "EGAVGA.BGI", "HERC.BGI", "ATT.BGI", kIbm8514DriverFile};

std::size_t index(DriverFamily family) {
    return static_cast<std::size_t>(family);
}

}  // namespace

// The result points into the constant table and stays valid for the whole run, so the library can
// keep it as its current screen.
const GraphicsScreen* findScreen(int driver, int mode) {
    for (const GraphicsScreen& screen : kScreens) {
        if (screen.driver == driver && screen.mode == mode) {
            return &screen;
        }
    }
    return nullptr;
}

// Lets initgraph tell an unknown driver (grNotDetected) from a known driver with an unlisted mode
// (grInvalidMode).
bool knownDriver(int driver) {
    for (const GraphicsScreen& screen : kScreens) {
        if (screen.driver == driver) {
            return true;
        }
    }
    return false;
}

int loadDriver(const GraphicsScreen& screen, const char* path) {
    GraphicsLibrary& library = graphicsLibrary();
    // Set before any return, because grapherrormsg puts this name into its texts for a missing or
    // invalid file.
    library.driverFile = kFamilyFile[index(screen.family)];
    if (library.registered[index(screen.family)]) {
        return grOk;
    }
    const std::filesystem::path name = path == nullptr || *path == '\0'
                                           ? std::filesystem::path(library.driverFile)
                                           : std::filesystem::path(path) / library.driverFile;
    // A relative name is looked up through findFile, so a driver file in the shared directory
    // serves when the current one has none.
    std::ifstream file(findFile(name).path, std::ios::binary);
    if (!file) {
        return grFileNotFound;
    }
    const std::string content{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    // The signature names the family as the file's name does, without the extension.
    const std::string family = std::filesystem::path(library.driverFile).stem().string();
    // The whole content must match, so a truncated file or one with extra bytes is refused;
    // EGAVGA.BGI is compared with the content for EGAVGA.
    return content == driverFileContent(family) ? grOk : grInvalidDriver;
}

}  // namespace pc

const BgiDriverImage CGA_driver{pc::DriverFamily::Cga};
const BgiDriverImage EGAVGA_driver{pc::DriverFamily::EgaVga};
const BgiDriverImage Herc_driver{pc::DriverFamily::Herc};
const BgiDriverImage ATT_driver{pc::DriverFamily::Att};

int registerbgidriver(const BgiDriverImage& image) {
    pc::graphicsLibrary().registered[pc::index(image.family)] = true;
    return pc::kFamilyDriver[pc::index(image.family)];
}
