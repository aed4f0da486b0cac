#pragma once
// The key script: keys to type, each group released once its gate has opened.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace host {

struct ScriptedKey {
    enum class Kind { Plain, Extended, CtrlBreak };
    Kind kind = Kind::Plain;
    uint8_t code = 0;
    bool operator==(const ScriptedKey&) const = default;
};

struct KeyGroup {
    enum class Gate { None, AtSeconds, AtInputEnd };
    Gate gate = Gate::None;
    double seconds = 0;  // machine time after power-on, for AtSeconds
    std::vector<ScriptedKey> keys;
};

class KeyScriptError : public std::runtime_error {
public:
    explicit KeyScriptError(const std::string& message) : std::runtime_error(message) {}
};

// The latest @SECONDS a script may name (over eleven days of machine time).
constexpr double kMaxScriptSeconds = 1e6;

// Parses the script; a bad token throws KeyScriptError naming it.
std::vector<KeyGroup> ParseKeyScript(const std::string& script);

// Puts the key into the keyboard buffer, as the keyboard would.
void TypeKey(const ScriptedKey& key);

// A machine time that never comes.
constexpr pc::MachineTime kNever = UINT64_MAX;

// Delay after the end of the input before the keys behind @end become available.
constexpr double kInputEndKeyDelaySeconds = 0.5;

// Hands the script's keys to the keyboard buffer as their gates open, in script order.
class KeyFeeder {
public:
    explicit KeyFeeder(std::vector<KeyGroup> groups) : groups_(std::move(groups)) {}

    // Releases every group whose gate is open at machine time now; inputEnd is the machine time
    // at which the input ended, once it has.
    void release(pc::MachineTime now, std::optional<pc::MachineTime> inputEnd);
    // Nothing more is to come of the input: the keys behind @end need not wait out their delay.
    void openInputEndGates() { inputEndGatesOpen_ = true; }
    bool usedUp() const { return next_ >= groups_.size(); }
    // Groups released so far: what the feeder offers changes only when this moves.
    std::size_t released() const { return next_; }
    // The next group waits for the end of the input.
    bool waitsForInputEnd() const;
    // The earliest machine time at which the next group's gate can open, for an input known to
    // end no earlier than earliestInputEnd (unknown: it may end at any time, so 0); never, once
    // the script is used up.
    pc::MachineTime nextMayOpenAt(std::optional<pc::MachineTime> earliestInputEnd) const;

private:
    // When the group's gate opens; nullopt while it waits for an end that is not known yet.
    std::optional<pc::MachineTime> opensAt(const KeyGroup& group,
                                           std::optional<pc::MachineTime> inputEnd) const;

    std::vector<KeyGroup> groups_;
    std::size_t next_ = 0;
    bool inputEndGatesOpen_ = false;
};

}  // namespace host
