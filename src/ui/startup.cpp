/*
 * Takes the program from the text screen to a ready graphics mode: banner, driver registration,
 * mode switch, then memory and the first mode setup. The steps share globals: graphDriver and
 * graphMode go in as configured and come out as initgraph left them. The order matters, since a
 * driver must be registered before initgraph looks for it, and the row buffer is sized with
 * getmaxx and imagesize, which need the graphics mode to be active.
 */
#include "ui/startup.h"

#include "capture/capture_state.h"
#include "capture/line_store.h"
#include "config/configuration.h"
#include "mode/picture_geometry.h"
#include "mode/sample_clock.h"
#include "mode/setup_mode.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/ports.h"
#include "render/image_row.h"

namespace {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr char kHorizontalLine = static_cast<char>(196);
constexpr int kPanelColour = 15;

void ShowBanner() {
    window(1, 1, kScreenColumns, kScreenRows);
    clrscr();
    gotoxy(1, kScreenRows - 1);
    for (int i = 0; i < kScreenColumns; ++i) {
        consoleWriteChar(kHorizontalLine);
    }
    gotoxy(1, kScreenRows);
    // Written without a line end, because one in row 25, the last of the window, would scroll the
    // banner up.
    consoleWrite(
        "       SSTV-Programm f. IBM's und Kompatible               de QX7ZR (1989)"_cp437);
    gotoxy(1, 1);
    consoleWriteLine();
    consoleWriteLine("                ████    ████   █████   █     █      ███      ███   "_cp437);
    consoleWriteLine("               █       █         █     █     █     █   █    █   █  "_cp437);
    consoleWriteLine("                ███    ████      █      █   █        ██       ██   "_cp437);
    consoleWriteLine("                   █       █     █       █ █        █        █     "_cp437);
    consoleWriteLine("               ████    ████      █        █        █████  █ █████  "_cp437);
    consoleWriteLine();
    consoleWriteLine();
    consoleWriteLine();
    consoleWriteLine("Bitte ENTER drücken ->"_cp437);
    char ignored[256];
    consoleReadLine(ignored, sizeof ignored);
}

void RegisterDriver() {
    switch (graphDriver) {
        case CGA:
        case MCGA:
            if (registerbgidriver(CGA_driver) < 0) {
                Fatal("CGA");
            }
            break;
        case EGA:
        case VGA:
            if (registerbgidriver(EGAVGA_driver) < 0) {
                Fatal("EGA/VGA");
            }
            break;
        case HERCMONO:
            if (registerbgidriver(Herc_driver) < 0) {
                Fatal("Herc");
            }
            break;
        case ATT400:
            if (registerbgidriver(ATT_driver) < 0) {
                Fatal("AT&T");
            }
            break;
        // Detect (0) and IBM8514 both land here, so nothing is registered for them.
        default:
            break;  // read from its driver file by initgraph
    }
}

void EnterGraphics() {
    // initgraph writes back what it detected, so that a driver of 0 (detect) goes on with the
    // driver and mode found, and mode setup chooses their renderer.
    int driver = graphDriver;
    int mode = graphMode;
    initgraph(&driver, &mode, "");
    graphDriver = static_cast<int16_t>(driver);
    graphMode = static_cast<int16_t>(mode);
    // Reading graphresult resets it, so the code is kept for both the test and the message.
    const int result = graphresult();
    if (result != grOk) {
        consoleWriteLine(grapherrormsg(result));
        consoleWriteLine();
        consoleWriteLine("Bitte beheben Sie den Fehler und starten das Programm neu."_cp437);
        halt(0);
    }
    // Seen only where the display cannot show the configured mode.
    restorecrtmode();
    consoleWriteLine(
        "+++Achtung: evtl. falscher Graphiktreiber installiert. (Ändern mit ZIB/C)"_cp437);
    consoleWriteLine();
    consoleWriteLine("Bitte \"Q\" drücken"_cp437);
    // No key is awaited: the switch back clears the screen at once and takes the warning with it.
    setgraphmode(graphMode);
}

}  // namespace

void Fatal(const char* text) {
    consoleWriteLine(text);
    halt(0);
}

void StartUp() {
    // Any port value other than 1 selects COM2. The address must be set before the RTS write
    // below.
    modemControlAddress = comPort == 1 ? kCom1ModemControl : kCom2ModemControl;
    ShowBanner();
    RegisterDriver();
    EnterGraphics();
    currentSstvMode = 0;
    outportb(modemControlAddress, kModemControlRts);
    savedTimerVector = getvect(kTimerVector);
    AllocateLineStore();
    // Both corners are inclusive, so the buffer has room for two full-width rows, y = 0 and 1.
    ImageRow = hostAddress(getmem(static_cast<uint16_t>(imagesize(0, 0, getmaxx(), 1))));
    SetupMode(currentSstvMode);
    setcolor(kPanelColour);
}
