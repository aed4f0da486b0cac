// Entering and leaving graphics mode: the screens, detection, the error codes and their texts.
#include <string>

#include "platform/graphics.h"
#include "platform/video_adapter.h"
#include "screen_test_support.h"

namespace {

using testing_support::PoweredOn;
using testing_support::Screen;

// Runs once for each entry of screens(), so a new entry there is tested without a change here.
class EachScreen : public PoweredOn, public testing::WithParamInterface<Screen> {};

TEST_P(EachScreen, ReportsItsSizeAspectAndColours) {
    const Screen s = GetParam();
    ASSERT_EQ(enter(s.driver, s.mode), grOk);
    EXPECT_EQ(getmaxx(), s.maxX);
    EXPECT_EQ(getmaxy(), s.maxY);
    int xasp = 0;
    int yasp = 0;
    // The vertical value is 10000 on each screen and the horizontal one carries the pixel's shape:
    // equal values mean square pixels.
    getaspectratio(&xasp, &yasp);
    EXPECT_EQ(xasp, s.xAspect);
    EXPECT_EQ(yasp, 10000);
    const pc::VideoMode mode = pc::video().mode();
    EXPECT_TRUE(mode.graphics);
    // getmaxx and getmaxy give the last coordinate, so the adapter's width and height are one
    // more.
    EXPECT_EQ(mode.width, s.maxX + 1);
    EXPECT_EQ(mode.height, s.maxY + 1);
    // Four planes give each pixel four bits and so 16 colours; a single plane gives two.
    EXPECT_EQ(mode.colours, s.planes == 4 ? 16 : 2);
}

INSTANTIATE_TEST_SUITE_P(GraphicsModeTable, EachScreen,
                         testing::ValuesIn(testing_support::screens()),
                         testing_support::screenName);

using GraphicsModes = PoweredOn;

TEST_F(GraphicsModes, PowerOnIsTheClearedTextScreen) {
    const pc::VideoMode mode = pc::video().mode();
    EXPECT_FALSE(mode.graphics);
    EXPECT_EQ(mode.width, 80);
    EXPECT_EQ(mode.height, 25);
    // The bottom right cell, at 0-based column 79 and row 24, shows that the clearing reached the
    // end of the screen.
    EXPECT_EQ(pc::video().cell(79, 24), (pc::TextCell{' ', 7}));
    EXPECT_FALSE(pc::video().lastGraphicsScreen().has_value());
}

TEST_F(GraphicsModes, DetectChoosesVgaMode2) {
    registerbgidriver(EGAVGA_driver);
    int driver = DETECT;
    int mode = 0;
    // With DETECT, initgraph writes the driver and mode it chose back through the pointers.
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(getmaxy(), 479);
}

TEST_F(GraphicsModes, FailuresGiveTheirCodesAndTexts) {
    struct Case {
        int driver;
        int mode;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {EGA64, 0, grNotDetected, "Graphics hardware not detected"},
        {PC3270, 0, grNotDetected, "Graphics hardware not detected"},
        {-7, 0, grNotDetected, "Graphics hardware not detected"},
        {VGA, 0, grInvalidMode, "Invalid graphics mode for selected driver"},
        {CGA, 0, grInvalidMode, "Invalid graphics mode for selected driver"},
        {IBM8514, 0, grInvalidMode, "Invalid graphics mode for selected driver"},
    };
    // Both families are registered so that the CGA and VGA cases fail for their mode; a missing
    // driver would give grFileNotFound instead.
    registerbgidriver(CGA_driver);
    registerbgidriver(EGAVGA_driver);
    for (const Case& c : cases) {
        // initgraph takes pointers, so it gets copies and not the constant table.
        int driver = c.driver;
        int mode = c.mode;
        initgraph(&driver, &mode, "");
        // Kept in a variable because reading graphresult resets it, and the code is needed twice.
        const int code = graphresult();
        EXPECT_EQ(code, c.code) << c.driver << "/" << c.mode;
        EXPECT_STREQ(grapherrormsg(code), c.text);
        EXPECT_FALSE(pc::video().mode().graphics);
    }
}

TEST_F(GraphicsModes, OtherTextsOfTheLibrary) {
    EXPECT_STREQ(grapherrormsg(grNoLoadMem), "Not enough memory to load driver");
    EXPECT_STREQ(grapherrormsg(grError), "Graphics error");
    // A code without a text of its own is shown by its number.
    EXPECT_STREQ(grapherrormsg(-7), "Graphics error (-7)");
    EXPECT_STREQ(grapherrormsg(-1), "Graphics error (-1)");
}

TEST_F(GraphicsModes, GraphresultIsClearedByReading) {
    int driver = VGA;
    int mode = 7;
    // No driver is registered here, yet the result is grInvalidMode and not grFileNotFound: the
    // mode is checked before the driver is looked for.
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grInvalidMode);
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(GraphicsModes, Ibm8514DriverFileMissingOrWrong) {
    // The fixture supplies a driver file, so the test has to remove it first. Mode 1 is a valid
    // one, which leaves the file as the only cause of failure.
    std::filesystem::remove(directory_ / kIbm8514DriverFile);
    int driver = IBM8514;
    int mode = 1;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    EXPECT_EQ(code, grFileNotFound);
    EXPECT_STREQ(grapherrormsg(code), "Device driver file not found (IBM8514.BGI)");

    // An empty file, a driver of another family and a bare four-byte start of a file. The length 4
    // is given because the last one contains a zero byte, at which a plain literal would end.
    for (const std::string& wrong :
         {std::string{}, pc::driverFileContent("EGAVGA"), std::string("MZ\x90\x00", 4)}) {
        writeDriverFile(wrong);
        // driver and mode are not set again between the rounds, so this relies on a failed
        // initgraph leaving them unchanged.
        initgraph(&driver, &mode, "");
        code = graphresult();
        EXPECT_EQ(code, grInvalidDriver);
        EXPECT_STREQ(grapherrormsg(code), "Invalid device driver file (IBM8514.BGI)");
        EXPECT_FALSE(pc::video().mode().graphics);
    }
}

TEST_F(GraphicsModes, TheBuiltDriverFileIsAccepted) {
    // The build puts the driver file beside the program, so its path is derived from the
    // program's.
    const std::filesystem::path built =
        std::filesystem::path(SSTV_BINARY).parent_path() / kIbm8514DriverFile;
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    // Must overwrite, since the fixture has already put its own driver file there.
    std::filesystem::copy_file(built, directory_ / kIbm8514DriverFile,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(enter(IBM8514, 1), grOk);
}

TEST_F(GraphicsModes, TheSharedDirectorysDriverFileServesWhenTheCurrentHasNone) {
    const std::filesystem::path shared = directory_ / "shared";
    std::filesystem::create_directories(shared);
    // Moved and not copied, so that the current directory really has none.
    std::filesystem::rename(directory_ / kIbm8514DriverFile, shared / kIbm8514DriverFile);
    pc::MachineSetup setup;
    setup.currentDirectory = directory_;
    setup.sharedDirectory = shared;
    pc::powerOn(setup);
    EXPECT_EQ(enter(IBM8514, 1), grOk);
    // A bad file in the current directory is an error; the search does not go on to the good one
    // in the shared directory.
    writeDriverFile("not a driver");
    EXPECT_EQ(enter(IBM8514, 1), grInvalidDriver) << "the current directory's file wins";
}

// A built-in family that the program did not register is looked for as its driver file, which
// the build does not provide.
TEST_F(GraphicsModes, UnregisteredBuiltInFamilyIsLookedForAsAFile) {
    int driver = HERCMONO;
    int mode = 0;
    initgraph(&driver, &mode, "");
    const int code = graphresult();
    EXPECT_EQ(code, grFileNotFound);
    EXPECT_STREQ(grapherrormsg(code), "Device driver file not found (HERC.BGI)");

    // Registering one family does not help another: CGA is still looked for as a file.
    registerbgidriver(EGAVGA_driver);
    driver = CGA;
    mode = 4;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grFileNotFound);
    // The code is the same as for the Hercules failure above but the name differs, so the text
    // depends on the last failed initgraph and not on the code alone.
    EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (CGA.BGI)");
}

TEST_F(GraphicsModes, OneImageServesItsFamily) {
    // A result of 0 or more means the driver was accepted. CGA_driver then also serves MCGA, and
    // EGAVGA_driver also serves EGA.
    EXPECT_GE(registerbgidriver(CGA_driver), 0);
    EXPECT_EQ(enter(MCGA, 5), grOk);
    EXPECT_GE(registerbgidriver(EGAVGA_driver), 0);
    EXPECT_EQ(enter(EGA, 1), grOk);
}

TEST_F(GraphicsModes, RestoreCrtModeClearsTheTextScreenAndKeepsTheGraphicsOne) {
    ASSERT_EQ(enter(EGA, 1), grOk);
    setcolor(12);
    outtextxy(0, 0, "X");
    pc::video().setCell(0, 0, {'A', 7});  // text memory is not what the graphics screen shows
    restorecrtmode();
    EXPECT_FALSE(pc::video().mode().graphics);
    // The A was put into text memory during graphics mode, so a blank here shows that
    // restorecrtmode cleared the text screen and did not merely show it again.
    EXPECT_EQ(pc::video().cell(0, 0), (pc::TextCell{' ', 7}));
    // A copy, so the comparison at the end is with the picture as it was before the second
    // outtextxy.
    const auto saved = pc::video().lastGraphicsScreen();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->width, 640);
    EXPECT_EQ(saved->height, 350);
    EXPECT_NE(std::count(saved->pixels.begin(), saved->pixels.end(), 12), 0);
    // Drawing while the text screen is shown changes neither screen.
    outtextxy(100, 100, "Y");
    EXPECT_EQ(pc::video().lastGraphicsScreen()->pixels, saved->pixels);
}

TEST_F(GraphicsModes, SetGraphModeResetsTheLibrarysState) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    // Each of the next calls changes one setting from its default, and the checks after
    // setgraphmode look for that default again.
    setviewport(100, 100, 200, 200, 0);
    setcolor(3);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setpalette(1, 9);
    outtextxy(0, 0, "A");
    restorecrtmode();
    setgraphmode(2);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_TRUE(pc::video().mode().graphics);
    // This also works while graphics mode is on. All pixels are 0, so the A drawn before is gone.
    const auto screen = pc::video().lastGraphicsScreen();
    EXPECT_EQ(std::count(screen->pixels.begin(), screen->pixels.end(), 0),
              static_cast<long>(screen->pixels.size()));
    EXPECT_EQ(pc::video().paletteRegister(1), 1);
    // Whole-screen viewport, colour 15, left/top text: "A" lands at the corner in colour 15.
    outtextxy(0, 0, "A");
    // Were the viewport still at (100, 100) or the text centred, the corner would stay dark or
    // hold only part of the letter.
    int lit = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t c = pc::video().pixel(x, y);
            EXPECT_TRUE(c == 0 || c == 15);
            lit += c == 15;
        }
    }
    EXPECT_GT(lit, 0);

    setgraphmode(1);
    EXPECT_EQ(graphresult(), grInvalidMode);
}

TEST_F(GraphicsModes, PowerOnLeavesNoGraphicsScreen) {
    ASSERT_EQ(enter(VGA, 2), grOk);
    restorecrtmode();
    // Makes sure there is a screen to forget, or the check after the power-on would prove nothing.
    ASSERT_TRUE(pc::video().lastGraphicsScreen().has_value());
    pc::powerOn({});
    EXPECT_FALSE(pc::video().lastGraphicsScreen().has_value());
    // Without a graphics mode the largest coordinate is 0.
    EXPECT_EQ(getmaxx(), 0);
}

}  // namespace
