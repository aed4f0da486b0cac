#pragma once
// --mode K: the mode's key once the receiver has started, before the input begins. --mode auto:
// just after each picture's start tone begins, the key of the mode that the input's look-ahead
// found, when the receiver is in another, so that the receiver draws every picture in its own
// mode.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/machine.h"
#include "radio/demodulator_lines.h"
#include "radio/signal_source.h"

namespace host {

class ModeTypist {
public:
    // given: the mode for every picture; nullopt for auto.
    ModeTypist(radio::SignalSource& source, const radio::DemodulatorLines& lines,
               std::optional<int> given)
        : source_(source), lines_(lines), given_(given) {}

    // At every wait of the program, so it is a few compares until something is due.
    void service() {
        // The receiver reads the demodulator first once its start-up is through the banner.
        if (givenTyped_ || !lines_.started()) {
            return;
        }
        if (given_) {
            typeGiven();
            return;
        }
        // The tick's own time, kept by the lines: no clock is asked at every tick.
        const pc::MachineTime now = lines_.sourceTimeOfLastRead();
        if (now >= dueAt_) {
            lookAhead(now);
        }
    }

    // Every picture that the look-ahead has found so far, as it stands now (with --mode K none).
    std::vector<radio::PictureAhead> found() const;

private:
    void typeGiven();
    // Asks the look-ahead and types what is due at source time now.
    void lookAhead(pc::MachineTime now);

    radio::SignalSource& source_;
    const radio::DemodulatorLines& lines_;
    std::optional<int> given_;
    bool givenTyped_ = false;
    std::optional<radio::PictureAhead> next_;
    // Source time before which there is nothing to do: the next look-ahead, or the next key.
    pc::MachineTime dueAt_ = 0;
    std::size_t nextIndex_ = 0;  // of the picture to ask for
};

}  // namespace host
