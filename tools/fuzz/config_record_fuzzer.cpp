// libFuzzer target for the SSTV.CNF record: any 11 bytes must decode to a record with at most four
// letters that encodes back to itself. Built only with -DSSTV_FUZZ=ON (see cmake/fuzz.cmake).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/config_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A shorter file counts as missing and is never decoded; a longer one gives its first bytes.
    if (size < kConfigRecordSize) {
        return 0;
    }
    ConfigRecordBytes bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    const ConfigRecord record = DecodeConfigRecord(bytes);
    if (record.outputAssignment.size() > kMaxAssignmentLength ||
        DecodeConfigRecord(EncodeConfigRecord(record)) != record) {
        std::abort();
    }
    return 0;
}
