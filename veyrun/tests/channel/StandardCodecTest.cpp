/*
 * Pins the binary value format from three sides: values survive encoding and decoding, chosen
 * values give exact bytes, and broken bytes are refused with the matching error. A value is
 * written as a type byte followed by any content it has, and lists and maps put a count before
 * their items.
 */
#include "channel/StandardCodec.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

using Bytes = std::vector<std::uint8_t>;
using DecodeError = StandardCodec::DecodeError;

struct RoundTripCase {
  const char* name;
  EncodableValue value;
};

class StandardCodecRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(StandardCodecRoundTripTest, decodesWhatItEncoded) {
  const Bytes bytes = StandardCodec::encode(GetParam().value);
  const auto decoded = StandardCodec::decode(bytes);
  ASSERT_TRUE(decoded.has_value()) << static_cast<int>(decoded.error());
  EXPECT_TRUE(*decoded == GetParam().value);
}

// With 300 items the count no longer fits in one byte.
EncodableList manyItems(int count) {
  EncodableList items;
  for (int i = 0; i < count; ++i) items.emplace_back(i);
  return items;
}

// Sizes are chosen to cross the width limits: 300 needs two bytes, and 70000 is more than the
// 65535 that two can hold. In the same way 2147483648 is one past int32, and -4.9e-324 is the
// negative double closest to zero. The nested map has text, integer and list keys side by side.
INSTANTIATE_TEST_SUITE_P(
    Values, StandardCodecRoundTripTest,
    ::testing::Values(
        RoundTripCase{"none", EncodableValue()}, RoundTripCase{"true", true},
        RoundTripCase{"false", false}, RoundTripCase{"zero", 0},
        RoundTripCase{"int32Min", std::numeric_limits<std::int32_t>::min()},
        RoundTripCase{"int32Max", std::numeric_limits<std::int32_t>::max()},
        RoundTripCase{"pastInt32", std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1},
        RoundTripCase{"int64Min", std::numeric_limits<std::int64_t>::min()},
        RoundTripCase{"double", 2.5}, RoundTripCase{"negativeTiny", -4.9e-324},
        RoundTripCase{"emptyText", ""}, RoundTripCase{"chineseText", "欢迎使用VEYRUN！"},
        RoundTripCase{"text300", std::string(300, 'x')},
        RoundTripCase{"text70000", std::string(70000, 'y')},
        RoundTripCase{"emptyList", EncodableList()}, RoundTripCase{"list300", manyItems(300)},
        RoundTripCase{"emptyMap", EncodableMap()},
        RoundTripCase{"nested",
                      EncodableMap{
                          {"param", true},
                          {7, EncodableList{"a", EncodableMap{{"b", EncodableList{1.5, {}}}}}},
                          {EncodableList{1, 2}, EncodableMap{{false, "key of any kind"}}},
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// Integers are little-endian: type 3 has four bytes and type 4 has eight, so 2^32 sets the fifth.
// Text of 300 characters has the marker 254 and a two-byte length, 0x2C + 0x01 * 256 = 300.
TEST(StandardCodecTest, writesTheDocumentedBytes) {
  EXPECT_EQ(StandardCodec::encode(1), (Bytes{3, 1, 0, 0, 0}));
  EXPECT_EQ(StandardCodec::encode(std::int64_t{1} << 32), (Bytes{4, 0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(StandardCodec::encode(EncodableList{"ab", {}}), (Bytes{7, 2, 6, 2, 'a', 'b', 0}));
  const Bytes long300 = StandardCodec::encode(std::string(300, 'x'));
  EXPECT_EQ(Bytes(long300.begin(), long300.begin() + 4), (Bytes{6, 254, 0x2C, 0x01}));
}

struct MalformedCase {
  const char* name;
  Bytes bytes;
  DecodeError error;
};

class StandardCodecMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(StandardCodecMalformedTest, refusesTheBytes) {
  const auto decoded = StandardCodec::decode(GetParam().bytes);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), GetParam().error);
}

// Builds one-item lists inside each other around a null: depth 2 gives 7, 1, 7, 1, 0.
Bytes nestedLists(int depth) {
  Bytes bytes;
  for (int i = 0; i < depth; ++i) bytes.insert(bytes.end(), {7, 1});
  bytes.push_back(0);
  return bytes;
}

// hugeListCount claims 4294967295 items with one byte left. The UTF-8 rows have a correct length
// but bad text: C0 80 is a two-byte form of U+0000, ED A0 80 stands for the surrogate U+D800, and
// E6 begins a three-byte character. duplicateKey uses the key byte 1 for both entries.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StandardCodecMalformedTest,
    ::testing::Values(
        MalformedCase{"empty", {}, DecodeError::Truncated},
        MalformedCase{"unknownType", {42}, DecodeError::UnknownType},
        MalformedCase{"shortInt32", {3, 1, 0}, DecodeError::Truncated},
        MalformedCase{"shortDouble", {5, 0, 0, 0, 0}, DecodeError::Truncated},
        MalformedCase{"textLongerThanBytes", {6, 5, 'a', 'b'}, DecodeError::Truncated},
        MalformedCase{"missingWideSize", {6, 255, 1}, DecodeError::Truncated},
        MalformedCase{"hugeListCount", {7, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0}, DecodeError::Truncated},
        MalformedCase{"mapWithoutValue", {8, 1, 0}, DecodeError::Truncated},
        MalformedCase{"overlongUtf8", {6, 2, 0xC0, 0x80}, DecodeError::InvalidText},
        MalformedCase{"surrogateUtf8", {6, 3, 0xED, 0xA0, 0x80}, DecodeError::InvalidText},
        MalformedCase{"cutUtf8", {6, 1, 0xE6}, DecodeError::InvalidText},
        MalformedCase{"duplicateKey", {8, 2, 1, 0, 1, 1}, DecodeError::DuplicateKey},
        MalformedCase{"trailingByte", {0, 0}, DecodeError::TrailingBytes},
        MalformedCase{"tooDeep", nestedLists(StandardCodec::maxDepth + 1), DecodeError::TooDeep}),
    [](const auto& info) { return std::string(info.param.name); });

// Partner of the tooDeep row: maxDepth is accepted and one more is refused.
TEST(StandardCodecTest, nestingUpToTheLimitDecodes) {
  EXPECT_TRUE(StandardCodec::decode(nestedLists(StandardCodec::maxDepth)).has_value());
}

}  // namespace
}  // namespace veyrun
