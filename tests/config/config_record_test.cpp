// ConfigRecord and its 11 bytes: the layout, a length byte above 4, and any bytes whatever.
#include "config/config_record.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct RecordCase {
    ConfigRecordBytes bytes;
    ConfigRecord record;
};

class RecordBytes : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordBytes, Decode) {
    EXPECT_EQ(DecodeConfigRecord(GetParam().bytes), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Config, RecordBytes,
    testing::Values(
        RecordCase{{1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 4, 0, "", 1}},
        RecordCase{{3, 0, 1, 0, 1, 4, 'G', 'R', 'g', 'r', 2}, {3, 1, 1, "GRgr", 2}},
        // Little-endian words, signed; the values are trusted as they stand.
        RecordCase{{0x02, 0x01, 0xFF, 0xFF, 0xC8, 0, 0, 0, 0, 0, 0}, {258, -1, 200, "", 0}},
        RecordCase{{0, 0x80, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0xFF}, {-32768, 32767, 0, "", 255}},
        // Only as many letters as the length byte says; a length above 4 reads as 4.
        RecordCase{{3, 0, 0, 0, 1, 2, 'b', 'g', 'x', 'y', 1}, {3, 0, 1, "bg", 1}},
        RecordCase{{3, 0, 0, 0, 1, 7, 'B', 'G', 'R', 'b', 1}, {3, 0, 1, "BGRb", 1}},
        RecordCase{{3, 0, 0, 0, 1, 255, 0, 200, 'R', 'b', 1},
                   {3, 0, 1, std::string("\0\xC8Rb", 4), 1}}));

TEST(ConfigRecordCodec, EncodesTheLayoutWithZerosBehindTheLetters) {
    EXPECT_EQ(EncodeConfigRecord({3, 1, 1, "GRgr", 2}),
              (ConfigRecordBytes{3, 0, 1, 0, 1, 4, 'G', 'R', 'g', 'r', 2}));
    EXPECT_EQ(EncodeConfigRecord({-2, 258, 0, "b", 1}),
              (ConfigRecordBytes{0xFE, 0xFF, 2, 1, 0, 1, 'b', 0, 0, 0, 1}));
    EXPECT_EQ(EncodeConfigRecord({1, 4, 0, "", 1}),
              (ConfigRecordBytes{1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// Every 11 bytes decode to a record whose assignment is at most 4 letters taken from the record,
// and encoding it gives the bytes back with the length cut to 4 and the unused letters zeroed.
TEST(ConfigRecordCodec, AnyBytesDecodeAndEncodeBack) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 20000; ++n) {
        ConfigRecordBytes bytes;
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(byte(random));
        }
        const ConfigRecord record = DecodeConfigRecord(bytes);
        const std::size_t length = std::min<std::size_t>(bytes[5], 4);
        ASSERT_EQ(record.outputAssignment.size(), length);
        ConfigRecordBytes expected = bytes;
        expected[5] = static_cast<uint8_t>(length);
        for (std::size_t i = 6 + length; i < 10; ++i) {
            expected[i] = 0;
        }
        ASSERT_EQ(EncodeConfigRecord(record), expected);
        ASSERT_EQ(DecodeConfigRecord(expected), record);
    }
}

}  // namespace
