// ConfigRecord and its 11 little-endian bytes. Kept free of files and devices so that any bytes
// whatever can be fed to it directly.
#include <algorithm>
#include <cstring>

#include "config/config_record.h"

namespace {

constexpr std::size_t kDriverOffset = 0;
constexpr std::size_t kModeOffset = 2;
constexpr std::size_t kMonoOffset = 4;
constexpr std::size_t kLengthOffset = 5;
constexpr std::size_t kLettersOffset = 6;
constexpr std::size_t kPortOffset = 10;

// The byte at the offset is the low one, whatever the host's own byte order. The bytes are joined
// as int and then narrowed, so FE FF becomes 65534 and comes out as -2.
int16_t wordAt(const ConfigRecordBytes& bytes, std::size_t offset) {
    return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

void putWord(ConfigRecordBytes& bytes, std::size_t offset, int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(word & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes) {
    // The letters have only bytes 6 to 9. Without the limit a length byte of 200 would read
    // through the port byte and far past the end of the array.
    const std::size_t length = std::min<std::size_t>(bytes[kLengthOffset], kMaxAssignmentLength);
    const auto* letters = reinterpret_cast<const char*>(bytes.data() + kLettersOffset);
    return {wordAt(bytes, kDriverOffset), wordAt(bytes, kModeOffset), bytes[kMonoOffset],
            std::string(letters, length), bytes[kPortOffset]};
}

ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& record) {
    ConfigRecordBytes bytes{};
    putWord(bytes, kDriverOffset, record.graphDriver);
    putWord(bytes, kModeOffset, record.graphMode);
    bytes[kMonoOffset] = record.monoMonitor;
    // A longer assignment is cut here, so that the copy cannot run into the port byte: "GRgrB" is
    // stored as "GRgr" with the length 4.
    const std::size_t length = std::min(record.outputAssignment.size(), kMaxAssignmentLength);
    bytes[kLengthOffset] = static_cast<uint8_t>(length);
    std::memcpy(bytes.data() + kLettersOffset, record.outputAssignment.data(), length);
    bytes[kPortOffset] = record.comPort;
    return bytes;
}
