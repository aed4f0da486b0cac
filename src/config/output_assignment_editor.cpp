// The text-mode editor of the output assignment: explanations, a grey staircase in the 16 text
// colours (which go through the palette registers, so it shows every change at once) and the
// four letters under their weights.
#include "config/configuration.h"
#include "config/output_assignment.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr int kWindowTop = 2;  // screen row 1 keeps the dialog's title line
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

constexpr int kRemarkLine = 5;  // the remark about the monitor that the start assignment fits
constexpr int kNumberLine = 7;
constexpr int kFirstBlockLine = 9;
constexpr int kLastBlockLine = 12;
constexpr int kWeightLine = 15;
constexpr int kAssignmentLine = 16;
// Both label texts fill 14 columns before this one, which puts the letters exactly under the
// digits 8421. A change to either text has to keep that width.
constexpr int kAssignmentColumn = 15;
constexpr int kPositions = 4;
constexpr int kColours = 16;
constexpr int kWhite = 15;

constexpr const char* kStartAssignment = "GRgr";

struct WindowText {
    int line;
    const char* text;
};

constexpr auto kIntro1 = "Sie haben einen monochromen Multisyncmonitor."_cp437;
constexpr auto kIntro2 =
    "Deshalb müssen Sie hier die Farbausgänge der EGA-Karte den entsprecenden"_cp437;
constexpr auto kIntro3 = "Helligkeitswerten zuordnen."_cp437;
constexpr auto kRemark = "Die momentane Zuordnung gilt z.B. für den KNC-Medley Monitor."_cp437;
constexpr auto kHint1 =
    "Die vier 'höchstwertigen' der Farbausgänge RGBrgb müssen den Helligkeits-"_cp437;
constexpr auto kHint2 = "werten 1,2,4,8 zugeordnet werden.  Überprüfen anhand der Grautreppe"_cp437;
constexpr auto kHint3 =
    "Achtung: Kontrast auf Minimum. Zu hoher Kontrast kann die Zuordnung verändern."_cp437;
constexpr auto kKeys1 =
    "Auswahl der Wertigkeit mit <- und ->, Ändern der Zuordnung durch Eingabe"_cp437;
constexpr auto kKeys2 = "des entspr. Buchstabens. Fertig: Eingabetaste."_cp437;
constexpr auto kBlock = "████"_cp437;
constexpr auto kWeights = "Wertigkeit:   8421"_cp437;
constexpr auto kOutputs = "Farbausgänge: "_cp437;

const WindowText kExplanation[] = {
    {2, kIntro1}, {3, kIntro2}, {4, kIntro3}, {kRemarkLine, kRemark}, {18, kHint1},
    {19, kHint2}, {20, kHint3}, {22, kKeys1}, {23, kKeys2},
};

void writeAt(int column, int line, const char* text) {
    gotoxy(column, line);
    consoleWrite(text);
}

// Each number stands centred over its block of four columns.
void drawStaircase() {
    for (int n = 0; n < kColours; ++n) {
        // Set again in each round, because the block drawn before has left its own colour behind.
        textcolor(kWhite);
        // Block n covers columns 4n+7 to 4n+10. The blank before a single digit puts the units of
        // every number in column 4n+9; the last block ends in column 70.
        gotoxy(4 * n + 8, kNumberLine);
        if (n < 10) {
            consoleWriteChar(' ');
        }
        consoleWriteNumber(n);
        textcolor(n);
        for (int line = kFirstBlockLine; line <= kLastBlockLine; ++line) {
            writeAt(4 * n + 7, line, kBlock);
        }
    }
}

// Upper and lower case are different lines, so the key is looked up as typed.
bool isOutputLetter(uint8_t key) {
    return OutputLetterBit(static_cast<char>(key)) != 0;
}

}  // namespace

void EditOutputAssignment() {
    // The window comes before the clearing, so that clrscr leaves the title line above it
    // standing.
    window(1, kWindowTop, kScreenColumns, kScreenRows);
    clrscr();
    for (const WindowText& line : kExplanation) {
        writeAt(1, line.line, line.text);
    }
    // Whatever was configured before is dropped. The loop below replaces single letters by index
    // and never lengthens the string, so it relies on the four letters set here.
    outputAssignment = kStartAssignment;
    ProgramMonoPalette(outputAssignment);
    drawStaircase();
    textcolor(kWhite);
    writeAt(1, kWeightLine, kWeights);
    writeAt(1, kAssignmentLine, kOutputs);

    int position = 1;
    for (;;) {
        writeAt(kAssignmentColumn, kAssignmentLine, outputAssignment.c_str());
        // Writing the letters has moved the cursor behind them; it goes back to the chosen one,
        // column 15 for position 1 and 18 for position 4.
        gotoxy(kAssignmentColumn - 1 + position, kAssignmentLine);
        const uint8_t key = getch();
        // Each change has already gone into outputAssignment, so there is nothing left to store.
        if (key == kKeyEnter) {
            return;
        }
        if (isOutputLetter(key)) {
            // The remark holds only for the start assignment, so the first letter typed removes
            // it. The position stays where it is after a letter.
            gotoxy(1, kRemarkLine);
            clreol();
            outputAssignment[static_cast<std::size_t>(position - 1)] = static_cast<char>(key);
            ProgramMonoPalette(outputAssignment);
        } else if (key == kKeyExtended) {
            // An extended key arrives as two bytes, and the second is taken even when the key has
            // no use here. Left unread it would count as a key of its own: the code of Home, 71,
            // would pass for the letter G.
            const uint8_t code = getch();
            if (code == kKeyLeft) {
                // The choice wraps round at both ends, so position stays within 1 to 4 and
                // position - 1 is a valid index.
                position = position == 1 ? kPositions : position - 1;
            } else if (code == kKeyRight) {
                position = position == kPositions ? 1 : position + 1;
            }
        }
    }
}
