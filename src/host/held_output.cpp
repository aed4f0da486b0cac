/*
 * Collects output in memory while hold is set; release(), which the destructor also calls, copies
 * it to the real stream.
 */
#include "host/held_output.h"

#include <cstdlib>

namespace host {

HeldOutput::HeldOutput(std::FILE* out, bool hold) : out_(out) {
    if (hold) {
        held_ = open_memstream(&buffer_, &size_);
    }
}

HeldOutput::~HeldOutput() {
    release();
}

void HeldOutput::release() {
    if (held_ == nullptr) {
        return;
    }
    // Closing brings buffer_ and size_ up to date, so it comes before the write.
    std::fclose(held_);
    held_ = nullptr;
    std::fwrite(buffer_, 1, size_, out_);
    std::fflush(out_);
    std::free(buffer_);
    buffer_ = nullptr;
}

}  // namespace host
