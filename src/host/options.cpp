/*
 * Reads the host's command line into a HostOptions. Each row of the table pairs an option with a
 * function that converts its value and stores it in one field, so a new option needs a row, a
 * field and a line in UsageText. ParseArguments applies the rows, and ParseOptions then copies
 * over what comes back apart from them: help, version and the operands, which are the program's
 * own parameters. Fields whose option is absent keep the defaults of HostOptions.
 */
#include "host/options.h"

#include "mode/mode_table.h"
#include "platform/machine.h"

namespace host {
namespace {

using Value = OptionValue;

// The functions capture nothing, which lets the whole table be constexpr; all they change is the
// HostOptions handed to them.
constexpr Option<HostOptions> kHostOptions[] = {
    {"--input", kTakesValue, [](HostOptions& o, const Value& v) { o.input = v.text; }},
    {"--time", kTakesValue,
     [](HostOptions& o, const Value& v) {
         // oneOf gives the position of the word in its list, so "real" is 0 and "virtual" is 1.
         o.time = v.oneOf({"real", "virtual"}) == 0 ? TimeMode::Real : TimeMode::Virtual;
     }},
    {"--display", kTakesValue,
     [](HostOptions& o, const Value& v) {
         // The words leave out DisplayMode::Auto, so their positions do not match the enum and go
         // through this array: "terminal" is 1 here and picks kModes[1]. The array and the list of
         // words must keep the same order.
         constexpr DisplayMode kModes[] = {DisplayMode::Window, DisplayMode::Terminal,
                                           DisplayMode::None};
         o.display = kModes[v.oneOf({"window", "terminal", "none"})];
     }},
    {"--keys", kTakesValue, [](HostOptions& o, const Value& v) { o.keys = v.text; }},
    {"--snapshot", kTakesValue,
     [](HostOptions& o, const Value& v) { o.snapshot = v.outputFile(); }},
    {"--save", kTakesValue,
     [](HostOptions& o, const Value& v) { o.saveDirectory = v.outputDirectory(); }},
    {"--dir", kTakesValue, [](HostOptions& o, const Value& v) { o.directory = v.directory(); }},
    {"--heap-kb", kTakesValue,
     [](HostOptions& o, const Value& v) { o.heapKb = v.whole(1, pc::kMaxHeapKb); }},
    {"--mode", kTakesValue, [](HostOptions& o, const Value& v) { o.mode = ParseModeChoice(v); }},
    {"--rate", kTakesValue,
     [](HostOptions& o, const Value& v) { o.rate = static_cast<uint32_t>(v.sampleRate()); }},
    {"--quiet", kFlag, [](HostOptions& o, const Value&) { o.quiet = true; }},
    {"--list-audio", kFlag, [](HostOptions& o, const Value&) { o.listAudio = true; }},
    {"--monitor", kTakesValue,
     [](HostOptions& o, const Value& v) {
         // Here the position is cast directly, so the words must stand in the order of Phosphor:
         // "green" is 1, as is Phosphor::Green.
         o.monitor = static_cast<Phosphor>(v.oneOf({"white", "green", "amber"}));
     }},
};

}  // namespace

// The result is never Kind::Default; that is left for a command line without --mode.
ModeChoice ParseModeChoice(const OptionValue& value) {
    if (value.text == "auto") {
        return ModeChoice{ModeChoice::Kind::Auto, 0};
    }
    // The letter is tested here first so that the message can name auto as a choice too;
    // value.mode() is called only for a letter that has a mode.
    if (ModeForLetter(value.text) < 0) {
        value.fail("expected L, M, H, C, K, X or auto, not '" + value.text + "'");
    }
    return ModeChoice{ModeChoice::Kind::Given, value.mode()};
}

HostOptions ParseOptions(int argc, const char* const* argv, int first) {
    HostOptions options;
    // Skips the first arguments: argc 4 with first 1 leaves three. first must not exceed argc, or
    // the negative difference would turn into a huge length.
    const std::span<const char* const> args(argv + first, static_cast<std::size_t>(argc - first));
    const CommandLine line = ParseArguments(args, kHostOptions, options);
    options.help = line.help;
    options.version = line.version;
    options.programParameters = line.operands;
    return options;
}

// The defaults are written out as text, such as 400 for the heap and 11025 for the rate, and have
// to be changed together with those in HostOptions.
std::string UsageText() {
    return "usage: sstv [host options] [program parameters]\n"
           "       sstv encode IN.png OUT.wav --mode L|M|H|C|K|X [--rate HZ]\n"
           "       sstv decode IN... [OUT.png] [--save DIR] [--mode K|auto] [--jobs N] "
           "[--rate HZ]\n"
           "\n"
           "host options:\n"
           "  --input SOURCE      demo[:MODE], lines:FILE, wav:FILE, pcm:FILE, pcm:-, "
           "audio[:DEVICE],\n"
           "                      serial:DEVICE (default demo)\n"
           "  --time real|virtual the machine clock (default real)\n"
           "  --display window|terminal|none\n"
           "                      where the screen is shown (default: a window on a desktop in\n"
           "                      real time, else the terminal, else nowhere); in the terminal\n"
           "                      Ctrl-B is Ctrl-Break\n"
           "  --keys SCRIPT       keys to type, e.g. \"{Enter} @end q\"\n"
           "  --snapshot FILE.png write the last graphics screen at the end of the run\n"
           "  --save DIR          keep every received picture as a PNG in DIR\n"
           "  --dir DIR           the program's current directory (SSTV.CNF, driver files)\n"
           "  --heap-kb N         size of the DOS heap (default 400)\n"
           "  --mode K|auto       L, M, H, C, K or X: typed after the banner; auto: each "
           "picture's\n"
           "                      mode found ahead (default for wav: and pcm:FILE)\n"
           "  --rate HZ           sample rate of raw PCM input (default 11025)\n"
           "  --quiet             no status line and no log lines while receiving\n"
           "  --list-audio        the capture devices that audio:DEVICE can name, and no run\n"
           "  --monitor white|green|amber\n"
           "                      the phosphor of two-colour screens (default white)\n"
           "  -h, --help          this text\n"
           "  -V, --version       the program's version\n"
           "\n"
           "program parameters: /c asks for the configuration again\n";
}

}  // namespace host
