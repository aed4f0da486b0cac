// The configuration dialog: the list of graphics modes, the serial port, the monitor kind, and
// the output assignment for a monochrome monitor on EGA.
#include "config/config_dialog.h"

#include <cstdio>

#include "config/configuration.h"
#include "config/graph_mode_table.h"
#include "config/output_assignment.h"
#include "config/prompts.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/graphics.h"

namespace {

constexpr int32_t kFirstModeRow = 1;
constexpr int32_t kFirstPort = 1;
constexpr int32_t kLastPort = 2;

// Number right-aligned in columns 1 to 3, the name in 7 to 13, the width right-aligned in 15
// to 18, then "x", the height and three blanks.
void writeModeLine(int number, const GraphModeEntry& entry) {
    char line[48];
    std::snprintf(line, sizeof line, "%3d:  %s %4ux%u   ", number, entry.name,
                  static_cast<unsigned>(entry.width), static_cast<unsigned>(entry.height));
    consoleWriteLine(line);
}

const GraphModeEntry& askGraphMode() {
    clrscr();
    consoleWriteLine("              QX7ZR SSTV-Programm 2.2 (1989) - Konfiguration:");
    consoleWriteLine();
    consoleWriteLine("Das Programm kann unter folgenden Graphikmodes laufen:");
    consoleWriteLine();
    consoleWriteLine();
    int number = kFirstModeRow;
    for (const GraphModeEntry& entry : kGraphModeTable) {
        writeModeLine(number++, entry);
    }
    consoleWriteLine();
    consoleWriteLine();
    consoleWrite("Wählen Sie bitte einen Modus durch Eingabe der entspr. Nummer: "_cp437);
    const int32_t row =
        AskNumber(kFirstModeRow, static_cast<int32_t>(kGraphModeTable.size()), kFirstModeRow);
    return kGraphModeTable[static_cast<std::size_t>(row - kFirstModeRow)];
}

uint8_t askComPort() {
    consoleWriteLine();
    consoleWriteLine("Soll das Programm auf COM1: oder COM2: laufen? (1/2): ");
    return static_cast<uint8_t>(AskNumber(kFirstPort, kLastPort, kFirstPort));
}

// Only the sixteen-colour screens can drive a monochrome multisync monitor in grey levels.
bool asksForMonitor(int16_t driver) {
    return driver == EGA || driver == VGA || driver == IBM8514;
}

bool askMonoMonitor() {
    consoleWriteLine();
    consoleWriteLine();
    consoleWrite("Benutzen Sie einen monochromen (Multisync)monitor ? (J/N): ");
    return AskYesNo(false);
}

}  // namespace

void RunConfigDialog() {
    const GraphModeEntry& entry = askGraphMode();
    graphDriver = entry.driver;
    graphMode = entry.mode;
    comPort = askComPort();
    // Only the editor sets an assignment; every other choice stores an empty one.
    outputAssignment.clear();
    monoMonitor = asksForMonitor(graphDriver) && askMonoMonitor() ? 1 : 0;
    if (monoMonitor != 0 && graphDriver == EGA) {
        EditOutputAssignment();
    }
}
