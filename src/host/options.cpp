#include "host/options.h"

#include <filesystem>
#include <functional>
#include <map>

#include "platform/machine.h"

namespace host {
namespace {

uint32_t parseWhole(const std::string& option, const std::string& value, uint32_t low,
                    uint32_t high) {
    const bool digits = !value.empty() && value.size() <= 9 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long number = digits ? std::stoul(value) : 0;
    if (!digits || number < low || number > high) {
        throw OptionsError(option + ": expected a whole number from " + std::to_string(low) +
                           " to " + std::to_string(high) + ", not '" + value + "'");
    }
    return static_cast<uint32_t>(number);
}

void requireDirectory(const std::string& option, const std::string& value) {
    std::error_code error;
    if (!std::filesystem::is_directory(value, error)) {
        throw OptionsError(option + ": '" + value + "' is not a directory");
    }
}

using Setter =
    std::function<void(HostOptions&, const std::string& option, const std::string& value)>;

const std::map<std::string, Setter>& valueOptions() {
    static const std::map<std::string, Setter> options = {
        {"--input", [](HostOptions& o, const std::string&, const std::string& v) { o.input = v; }},
        {"--time",
         [](HostOptions& o, const std::string& name, const std::string& v) {
             if (v != "real" && v != "virtual") {
                 throw OptionsError(name + ": expected real or virtual, not '" + v + "'");
             }
             o.time = v == "real" ? TimeMode::Real : TimeMode::Virtual;
         }},
        {"--display",
         [](HostOptions& o, const std::string& name, const std::string& v) {
             if (v != "window" && v != "none") {
                 throw OptionsError(name + ": expected window or none, not '" + v + "'");
             }
             o.display = v == "window" ? DisplayMode::Window : DisplayMode::None;
         }},
        {"--keys", [](HostOptions& o, const std::string&, const std::string& v) { o.keys = v; }},
        {"--snapshot",
         [](HostOptions& o, const std::string& name, const std::string& v) {
             const std::filesystem::path parent = std::filesystem::path(v).parent_path();
             if (v.empty() || (!parent.empty() && !std::filesystem::is_directory(parent))) {
                 throw OptionsError(name + ": cannot write '" + v + "'");
             }
             o.snapshot = v;
         }},
        {"--save",
         [](HostOptions& o, const std::string& name, const std::string& v) {
             requireDirectory(name, v);
             o.saveDirectory = v;
         }},
        {"--dir",
         [](HostOptions& o, const std::string& name, const std::string& v) {
             requireDirectory(name, v);
             o.directory = v;
         }},
        {"--heap-kb",
         [](HostOptions& o, const std::string& name, const std::string& v) {
             o.heapKb = parseWhole(name, v, 1, pc::kMaxHeapKb);
         }},
        {"--rate", [](HostOptions& o, const std::string& name,
                      const std::string& v) { o.rate = parseWhole(name, v, 8000, 48000); }},
    };
    return options;
}

}  // namespace

HostOptions ParseOptions(int argc, const char* const* argv, int first) {
    HostOptions options;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            options.programParameters.push_back(arg);
            continue;
        }
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto setter = valueOptions().find(name);
        if (setter == valueOptions().end()) {
            throw OptionsError("unknown option '" + name + "' (see --help)");
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            throw OptionsError(name + ": a value is missing");
        }
        setter->second(options, name, value);
    }
    return options;
}

std::string UsageText() {
    return "usage: sstv [host options] [program parameters]\n"
           "       sstv encode IN.png OUT.wav --mode L|M|H|C|K|X [--rate HZ]\n"
           "       sstv decode IN OUT.png [--mode L|M|H|C|K|X]\n"
           "\n"
           "host options:\n"
           "  --input SOURCE      demo[:MODE], lines:FILE, wav:FILE, pcm:FILE, pcm:-, "
           "audio[:DEVICE],\n"
           "                      serial:DEVICE (default demo)\n"
           "  --time real|virtual the machine clock (default real)\n"
           "  --display window|none\n"
           "  --keys SCRIPT       keys to type, e.g. \"{Enter} @end q\"\n"
           "  --snapshot FILE.png write the last graphics screen at the end of the run\n"
           "  --save DIR          keep every received picture as a PNG in DIR\n"
           "  --dir DIR           the program's current directory (SSTV.CNF, IBM8514.BGI)\n"
           "  --heap-kb N         size of the DOS heap (default 400)\n"
           "  --rate HZ           sample rate of raw PCM input (default 11025)\n"
           "  --help, --version\n"
           "\n"
           "program parameters: /c asks for the configuration again\n";
}

}  // namespace host
