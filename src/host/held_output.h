#pragma once
// Output held back while the terminal display has the terminal, where it would land on the
// screen; written to its real place once the terminal is given back.
#include <cstdio>

namespace host {

class HeldOutput {
public:
    // With hold false, write() is `out` itself.
    HeldOutput(std::FILE* out, bool hold);
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    std::FILE* stream() const { return held_ != nullptr ? held_ : out_; }
    // Writes what was held to `out`, and writes straight there from now on.
    void release();

private:
    std::FILE* out_;
    std::FILE* held_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace host
