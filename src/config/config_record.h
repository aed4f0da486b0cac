#pragma once
// ConfigRecord, the content of SSTV.CNF: 11 bytes, little-endian, without header or checksum.
#include <array>
#include <cstdint>
#include <string>

constexpr const char* kConfigFileName = "SSTV.CNF";
constexpr uint16_t kConfigRecordSize = 11;
constexpr std::size_t kMaxAssignmentLength = 4;

using ConfigRecordBytes = std::array<uint8_t, kConfigRecordSize>;

struct ConfigRecord {
    int16_t graphDriver = 0;
    int16_t graphMode = 0;
    uint8_t monoMonitor = 0;
    std::string outputAssignment;  // at most four letters
    uint8_t comPort = 1;
    bool operator==(const ConfigRecord&) const = default;
};

// Any 11 bytes give a record; the values are taken as they stand, only a length byte above 4
// is read as 4.
ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes);
// The bytes behind the assignment's letters are written as 0.
ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& record);
