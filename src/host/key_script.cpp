/*
 * Turns a script of keys into groups and types each group once its gate opens. ParseKeyScript
 * splits the text at white space: a token that begins with @ starts a new group, and other tokens
 * add keys to the newest one. KeyFeeder then walks the groups strictly in order, with next_ as its
 * only position, and asks opensAt for the time of each gate. Keys leave through TypeKey into the
 * keyboard buffer.
 */
#include "host/key_script.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/console.h"
#include "platform/cp437.h"

namespace host {
namespace {

struct NamedKey {
    const char* name;
    ScriptedKey key;
};

using Kind = ScriptedKey::Kind;

// What decodeUtf8 gives for bytes that are no character.
constexpr char32_t kNoCharacter = 0xFFFD;

const std::array<NamedKey, 14> kNamedKeys = {{
    {"Enter", {Kind::Plain, kKeyEnter}},
    {"Esc", {Kind::Plain, kKeyEscape}},
    {"Backspace", {Kind::Plain, kKeyBackspace}},
    {"Tab", {Kind::Plain, kKeyTab}},
    {"Space", {Kind::Plain, kKeySpace}},
    {"Up", {Kind::Extended, kKeyUp}},
    {"Left", {Kind::Extended, kKeyLeft}},
    {"Right", {Kind::Extended, kKeyRight}},
    {"Down", {Kind::Extended, kKeyDown}},
    {"PgUp", {Kind::Extended, kKeyPageUp}},
    {"PgDn", {Kind::Extended, kKeyPageDown}},
    {"Home", {Kind::Extended, kKeyHome}},
    {"End", {Kind::Extended, kKeyEnd}},
    {"Del", {Kind::Extended, kKeyDelete}},
}};

// Compares without regard to case and over the full length: "ENTER" matches "Enter", but "Ent"
// does not, because b has characters left when a ends.
bool sameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

std::optional<ScriptedKey> namedKey(const std::string& name) {
    for (const NamedKey& k : kNamedKeys) {
        if (sameName(name, k.name)) {
            return k.key;
        }
    }
    if (sameName(name, "CtrlBreak")) {
        return ScriptedKey{Kind::CtrlBreak, 0};
    }
    // F1 to F10 have codes in a row, so F10 is kKeyF1 + 9. At most two digits reach atoi, which
    // keeps the number small; F0 and F11 fall through as unknown names, while F05 is read as F5.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const std::string digits = name.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2) {
            const int n = std::atoi(digits.c_str());
            if (n >= 1 && n <= 10) {
                return ScriptedKey{Kind::Extended, static_cast<uint8_t>(kKeyF1 + n - 1)};
            }
        }
    }
    return std::nullopt;
}

void parseKeys(const std::string& token, std::vector<ScriptedKey>& keys) {
    std::size_t i = 0;
    while (i < token.size()) {
        // An opening brace always begins a key name, so it cannot be typed as a character; a
        // closing brace without one before it is an ordinary character.
        if (token[i] == '{') {
            const std::size_t close = token.find('}', i);
            // A brace that is never closed gives no key and ends in the same error as an unknown
            // name.
            const std::optional<ScriptedKey> key =
                close == std::string::npos ? std::nullopt
                                           : namedKey(token.substr(i + 1, close - i - 1));
            if (!key) {
                throw KeyScriptError("key script: token '" + token + "': unknown key name");
            }
            keys.push_back(*key);
            i = close + 1;
            continue;
        }
        // decodeUtf8 moves i past the character it reads, which is what carries the loop on.
        const char32_t character = cp437::decodeUtf8(token.data(), token.size(), i);
        if (character == kNoCharacter) {
            throw KeyScriptError("key script: token '" + token + "': not valid UTF-8");
        }
        const int code = cp437::fromUnicode(character);
        if (code < 0) {
            throw KeyScriptError("key script: token '" + token + "': a character without a key");
        }
        keys.push_back(ScriptedKey{Kind::Plain, static_cast<uint8_t>(code)});
    }
}

double parseSeconds(const std::string& token) {
    const std::string number = token.substr(1);
    // Only digits and at most one point pass, so strtod never sees a sign, an exponent or a word
    // such as inf. ".5" and "5." are both accepted, a point alone is not.
    const bool decimal = !number.empty() &&
                         number.find_first_not_of("0123456789.") == std::string::npos &&
                         number.find('.') == number.rfind('.') && number != ".";
    if (!decimal) {
        throw KeyScriptError("key script: token '" + token + "': expected @SECONDS or @end");
    }
    const double seconds = std::strtod(number.c_str(), nullptr);
    if (seconds > kMaxScriptSeconds) {
        throw KeyScriptError("key script: token '" + token + "': at most " +
                             std::to_string(static_cast<long>(kMaxScriptSeconds)) + " seconds");
    }
    return seconds;
}

}  // namespace

std::vector<KeyGroup> ParseKeyScript(const std::string& script) {
    // The first group has no gate and takes the keys before any @ token; it may stay empty.
    // "{Enter} @end q" gives Enter in this group and q in a second one that waits for the end of
    // the input.
    std::vector<KeyGroup> groups(1);
    std::istringstream tokens(script);
    for (std::string token; tokens >> token;) {
        // Only the first character counts: "@" later in a token, as in "a@", is a key to type.
        if (token[0] == '@') {
            KeyGroup group;
            if (token == "@end") {
                group.gate = KeyGroup::Gate::AtInputEnd;
            } else {
                group.gate = KeyGroup::Gate::AtSeconds;
                group.seconds = parseSeconds(token);
            }
            groups.push_back(group);
        } else {
            parseKeys(token, groups.back().keys);
        }
    }
    return groups;
}

void TypeKey(const ScriptedKey& key) {
    switch (key.kind) {
        case Kind::Plain:
            pc::pushKey(key.code);
            break;
        case Kind::Extended:
            pc::pushExtendedKey(key.code);
            break;
        case Kind::CtrlBreak:
            pc::pushCtrlBreak();
            break;
    }
}

bool KeyFeeder::waitsForInputEnd() const {
    return !usedUp() && groups_[next_].gate == KeyGroup::Gate::AtInputEnd;
}

// An unknown end of input counts as 0, the earliest possible answer, so that a caller who waits
// for this time cannot pass the opening of an @end gate.
pc::MachineTime KeyFeeder::nextMayOpenAt(std::optional<pc::MachineTime> earliestInputEnd) const {
    if (usedUp()) {
        return kNever;
    }
    return opensAt(groups_[next_], earliestInputEnd).value_or(0);
}

// Times are absolute machine times, not distances from the group before; 0 means open already.
std::optional<pc::MachineTime> KeyFeeder::opensAt(const KeyGroup& group,
                                                  std::optional<pc::MachineTime> inputEnd) const {
    switch (group.gate) {
        case KeyGroup::Gate::AtSeconds:
            return pc::machineTimeFromSeconds(group.seconds);
        case KeyGroup::Gate::AtInputEnd:
            // An input that ended at 10 s opens its gate at 10.5 s, unless openInputEndGates() has
            // dropped the delay and the need for a known end.
            if (inputEndGatesOpen_) {
                return 0;
            }
            if (!inputEnd) {
                return std::nullopt;
            }
            return *inputEnd + pc::machineTimeFromSeconds(kInputEndKeyDelaySeconds);
        case KeyGroup::Gate::None:
            break;
    }
    return 0;
}

// One call may release several groups. A closed gate holds back all groups behind it, even those
// whose time has passed: in "@5 a @2 b", b comes right after a at 5 s.
void KeyFeeder::release(pc::MachineTime now, std::optional<pc::MachineTime> inputEnd) {
    while (!usedUp()) {
        const KeyGroup& group = groups_[next_];
        const std::optional<pc::MachineTime> opens = opensAt(group, inputEnd);
        if (!opens || now < *opens) {
            return;
        }
        for (const ScriptedKey& key : group.keys) {
            TypeKey(key);
        }
        ++next_;
    }
}

}  // namespace host
