#include "host/scripted_run_end.h"

#include "host/run_stopped.h"
#include "platform/video_adapter.h"

namespace host {
namespace {

RunStopped keyWaitStop() {
    return RunStopped{kScriptEndedExitCode,
                      "sstv: the program waits for a key and the key script has none left; "
                      "run stopped",
                      true};
}

}  // namespace

ScriptedRunEnd::ScriptedRunEnd(const KeyFeeder& keys, const radio::InputProgress& input,
                               bool enabled)
    : keys_(keys), input_(input), enabled_(enabled) {}

// An input once started stays so: asked at every tick only until then.
bool ScriptedRunEnd::inputStarted() const {
    inputStarted_ = inputStarted_ || input_.started();
    return inputStarted_;
}

// No key can come any more: the script is used up, or it waits for the end of an input that
// has not even started.
bool ScriptedRunEnd::scriptExhausted() const {
    return keys_.usedUp() || (keys_.waitsForInputEnd() && !inputStarted());
}

void ScriptedRunEnd::lookAtTheRun(pc::MachineTime now) {
    if (!scriptExhausted()) {
        quietSince_.reset();
        keysLeftWhileReleased_ = keys_.released();
        return;
    }
    // A text screen that polls the keyboard before any input has begun is a prompt: it waits
    // for a key and nothing else.
    if (!pc::video().mode().graphics && !inputStarted()) {
        throw keyWaitStop();
    }
    const std::optional<pc::MachineTime> end = input_.endedAt();
    if (!((end && now >= *end) || !inputStarted())) {
        quietSince_.reset();
        return;
    }
    if (!quietSince_) {
        quietSince_ = now;
    }
    if (now - *quietSince_ >= pc::machineTimeFromSeconds(kQuietEndSeconds)) {
        throw RunStopped{kScriptEndedExitCode,
                         "sstv: the key script is used up and the input has ended; run stopped"};
    }
}

void ScriptedRunEnd::waitingForKey() const {
    if (enabled_ && scriptExhausted()) {
        throw keyWaitStop();
    }
}

}  // namespace host
