#include "host/mode_typist.h"

#include "host/key_script.h"
#include "mode/mode_table.h"
#include "ui/receiver_view.h"

namespace host {
namespace {

// The look-ahead is asked this often, for the pictures that begin this soon.
const pc::MachineTime kAskEvery = pc::machineTimeFromSeconds(0.1);
const pc::MachineTime kAskAhead = pc::machineTimeFromSeconds(0.5);
// The key comes a little into the start tone: after the last line before it is in, before the
// start output rises 10 ms into the tone.
const pc::MachineTime kIntoTone = pc::machineTimeFromSeconds(0.006);

void TypeModeKey(int mode) {
    TypeKey({ScriptedKey::Kind::Plain,
             static_cast<uint8_t>(kModeKeys[static_cast<std::size_t>(mode)])});
}

}  // namespace

void ModeTypist::typeGiven() {
    givenTyped_ = true;
    TypeModeKey(*given_);
}

void ModeTypist::lookAhead(pc::MachineTime now) {
    while (true) {
        if (!next_) {
            next_ = source_.pictureAhead(nextIndex_, now + kAskAhead);
            if (!next_) {
                dueAt_ = now + kAskEvery;
                return;
            }
            ++nextIndex_;
        }
        if (now < next_->begin + kIntoTone) {
            dueAt_ = next_->begin + kIntoTone;
            return;
        }
        const int mode = next_->mode;
        if (mode >= 0 && mode != CurrentReceiverView().sstvMode) {
            TypeModeKey(mode);
        }
        next_.reset();
    }
}

std::vector<radio::PictureAhead> ModeTypist::found() const {
    if (given_) {
        return {};
    }
    return source_.picturesFound();
}

}  // namespace host
