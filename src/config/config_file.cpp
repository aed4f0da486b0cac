// SSTV.CNF: read at start unless "/c" asks for the dialog, written after the dialog. File errors
// are never reported; a file that cannot be opened or holds no whole record counts as missing.
#include <algorithm>
#include <cstring>

#include "config/config_dialog.h"
#include "config/config_record.h"
#include "config/configuration.h"
#include "platform/dos.h"

namespace {

constexpr std::size_t kDriverOffset = 0;
constexpr std::size_t kModeOffset = 2;
constexpr std::size_t kMonoOffset = 4;
constexpr std::size_t kLengthOffset = 5;
constexpr std::size_t kLettersOffset = 6;
constexpr std::size_t kPortOffset = 10;

int16_t wordAt(const ConfigRecordBytes& bytes, std::size_t offset) {
    return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

void putWord(ConfigRecordBytes& bytes, std::size_t offset, int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(word & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(word >> 8);
}

bool dialogRequested() {
    const char* first = paramStr(1);
    return std::strcmp(first, "/c") == 0 || std::strcmp(first, "/C") == 0;
}

// True when the file held a whole record, which then stands in bytes.
bool readConfigFile(ConfigRecordBytes& bytes) {
    DosFile file;
    if (fileReset(file, kConfigFileName, kConfigRecordSize) != kDosOk) {
        return false;
    }
    const bool read = fileRead(file, bytes.data()) == kDosOk;
    fileClose(file);
    return read;
}

void writeConfigFile(const ConfigRecordBytes& bytes) {
    DosFile file;
    if (fileRewrite(file, kConfigFileName, kConfigRecordSize) == kDosOk) {
        fileWrite(file, bytes.data());
        fileClose(file);
    }
}

void setConfiguration(const ConfigRecord& record) {
    graphDriver = record.graphDriver;
    graphMode = record.graphMode;
    monoMonitor = record.monoMonitor;
    outputAssignment = record.outputAssignment;
    comPort = record.comPort;
}

ConfigRecord currentConfiguration() {
    return {graphDriver, graphMode, monoMonitor, outputAssignment, comPort};
}

}  // namespace

ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes) {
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
    const std::size_t length = std::min(record.outputAssignment.size(), kMaxAssignmentLength);
    bytes[kLengthOffset] = static_cast<uint8_t>(length);
    std::memcpy(bytes.data() + kLettersOffset, record.outputAssignment.data(), length);
    bytes[kPortOffset] = record.comPort;
    return bytes;
}

void LoadOrAskConfig() {
    ConfigRecordBytes bytes{};
    if (!dialogRequested() && readConfigFile(bytes)) {
        setConfiguration(DecodeConfigRecord(bytes));
        return;
    }
    RunConfigDialog();
    writeConfigFile(EncodeConfigRecord(currentConfiguration()));
}
