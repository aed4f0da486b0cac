/*
 * Copies the current drawing state into a snapshot, turning the last column and row indices into
 * counts.
 */
#include "ui/receiver_view.h"

#include "capture/capture_state.h"
#include "mode/picture_geometry.h"

ReceiverView CurrentReceiverView() {
    return ReceiverView{displayRow, static_cast<uint16_t>(lastColumnIndex + 1),
                        static_cast<uint16_t>(lastRowIndex + 1), currentSstvMode};
}
