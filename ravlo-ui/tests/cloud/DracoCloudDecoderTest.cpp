/*
 * Feeds the Draco decoder with payloads from two sources, the draco_encoder command and the Draco
 * library itself. Clouds from the command show that positions survive, exactly or within one
 * quantisation step, and that colour is derived from height. Library encodings supply the
 * refusals: wrong attributes, a mesh, cut or random bytes, and headers that declare more points
 * than their bytes or the configured cap allow. The limit rows patch the point count inside a
 * finished encoding, so a separate test confirms the sizes and offsets that this patching depends
 * on.
 */
#include "cloud/DracoCloudDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <draco/metadata/geometry_metadata.h>
#include <draco/point_cloud/point_cloud_builder.h>

#include "ScannerPayloads.h"
#include "support/TempDir.h"

namespace ravlo {
namespace {

using Xyz = std::array<float, 3>;

// The fixed seed returns the same points at each call for a given count. Coordinates span 40
// units, the range from which the quantisation step is worked out below.
std::vector<Xyz> samplePoints(std::size_t count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-10.0f, 30.0f);
  std::vector<Xyz> points(count);
  for (Xyz& p : points) {
    p = {coordinate(random), coordinate(random), coordinate(random)};
  }
  return points;
}

// Needs draco_encoder on the command path; input and output live in a temporary directory that
// belongs to the single test.
class DracoEncoderRun : public ::testing::Test {
 protected:
  // Writes the points as an ASCII PLY (with a colour property on request) and encodes it
  // with Debian's draco_encoder.
  std::vector<std::uint8_t> encode(const std::vector<Xyz>& points, const std::string& options,
                                   bool withColour) {
    const auto ply = dir.path() / "in.ply";
    const auto drc = dir.path() / "out.drc";
    {
      // The stream closes at the end of this block, so the PLY is completely written before the
      // encoder reads it.
      std::ofstream out(ply);
      out << "ply\nformat ascii 1.0\nelement vertex " << points.size()
          << "\nproperty float x\nproperty float y\nproperty float z\n";
      if (withColour) {
        out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
      }
      out << "end_header\n";
      // Nine significant digits bring a float back unchanged from text; with fewer the lossless
      // comparison would fail.
      out.precision(9);
      for (const Xyz& p : points) {
        out << p[0] << ' ' << p[1] << ' ' << p[2];
        if (withColour) {
          out << " 0 0 0";
        }
        out << '\n';
      }
    }
    const std::string command = "draco_encoder -point_cloud -i '" + ply.string() + "' -o '" +
                                drc.string() + "' " + options + " > /dev/null";
    // An ASSERT would need a function returning void. After a failure the test goes on with
    // whatever the output holds.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(drc, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testing::TempDir dir;
};

std::vector<Xyz> decodedPoints(const Cloud& cloud) {
  std::vector<Xyz> points;
  for (const Point& p : cloud.points) {
    points.push_back({p.x, p.y, p.z});
  }
  return points;
}

TEST_F(DracoEncoderRun, LosslessPositionsComeBackExactly) {
  const auto points = samplePoints(500);
  const auto cloud = decodeDracoCloud(veyrun::payloads::dracoCloud(encode(points, "-qp 0", false)));
  ASSERT_TRUE(cloud);
  auto got = decodedPoints(**cloud);
  auto want = points;
  // The encoder may store points in another order, so both sides are sorted before they are
  // compared.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(DracoEncoderRun, QuantisedPositionsStayWithinOneStepAndColourComesFromHeight) {
  const auto points = samplePoints(300);
  const auto cloud = decodeDracoCloud(veyrun::payloads::dracoCloud(encode(points, "", true)));
  ASSERT_TRUE(cloud);
  ASSERT_EQ((*cloud)->size(), points.size());
  // Default 11-bit quantisation over the 40-unit range.
  const float step = 40.0f / 2047.0f;
  auto got = decodedPoints(**cloud);
  auto want = points;
  // Only heights are compared, for a reason: if no height moves by more than one step, the sorted
  // lists also differ by at most one step at each place. Points of nearly equal height may swap,
  // though, which would pair the wrong x and y.
  const auto byZ = [](const Xyz& a, const Xyz& b) { return a[2] < b[2]; };
  std::sort(got.begin(), got.end(), byZ);
  std::sort(want.begin(), want.end(), byZ);
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(got[i][2], want[i][2], step) << i;
  }
  for (const Point& p : (*cloud)->points) {
    // The PLY's black colour is ignored: the ramp never gives black.
    ASSERT_GT(int{p.r} + int{p.g} + int{p.b}, 0);
    ASSERT_EQ(p.a, 255);
  }
}

// The built cloud through Draco's own encoder; empty when either step fails.
std::vector<std::uint8_t> finishAndEncode(draco::PointCloudBuilder& builder) {
  // False switches off the merging of duplicate points, so the encoding holds as many points as
  // were set.
  auto cloud = builder.Finalize(false);
  draco::Encoder encoder;
  draco::EncoderBuffer buffer;
  if (!cloud || !encoder.EncodePointCloudToBuffer(*cloud, &buffer).ok()) {
    return {};
  }
  return {buffer.data(), buffer.data() + buffer.size()};
}

std::vector<std::uint8_t> encodeWithLibrary(draco::GeometryAttribute::Type type, int components,
                                            int pointCount) {
  draco::PointCloudBuilder builder;
  builder.Start(static_cast<draco::PointIndex::ValueType>(pointCount));
  const int attribute =
      builder.AddAttribute(type, static_cast<std::int8_t>(components), draco::DT_FLOAT32);
  for (int i = 0; i < pointCount; ++i) {
    // Four values are laid out whatever the component count; Draco reads only as many as the
    // attribute has, for example two for the flat position.
    const std::array<float, 4> value{float(i), float(i) * 2, float(i) * 3, 1.0f};
    builder.SetAttributeValueForPoint(attribute, draco::PointIndex(i), value.data());
  }
  return finishAndEncode(builder);
}

// Positions stored as bools, bytes other than 0 and 1 among them.
std::vector<std::uint8_t> encodeBoolPositions(int pointCount) {
  draco::PointCloudBuilder builder;
  builder.Start(static_cast<draco::PointIndex::ValueType>(pointCount));
  const int attribute = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_BOOL);
  for (int i = 0; i < pointCount; ++i) {
    // A Draco bool takes one byte per component, so 77 and the larger values of i are stored as
    // bytes that are no proper bool.
    const std::array<std::uint8_t, 3> value{std::uint8_t(i), 77, 1};
    builder.SetAttributeValueForPoint(attribute, draco::PointIndex(i), value.data());
  }
  return finishAndEncode(builder);
}

// n points with quantised positions, coded sequentially (speed 10) or as a k-d tree (speed 0),
// with a metadata entry on request; all points equal when constant is set.
std::vector<std::uint8_t> encodeCloud(int n, int speed, bool constant, bool withMetadata = false) {
  draco::PointCloudBuilder builder;
  builder.Start(static_cast<draco::PointIndex::ValueType>(n));
  const int position =
      builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  const auto points = samplePoints(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Xyz p = constant ? Xyz{1.0f, 2.0f, 3.0f} : points[static_cast<std::size_t>(i)];
    builder.SetAttributeValueForPoint(position, draco::PointIndex(i), p.data());
  }
  // Without merging, a constant cloud keeps its n equal points; with it they would collapse into
  // one and the declared count would no longer be n.
  auto cloud = builder.Finalize(false);
  if (withMetadata) {
    auto metadata = std::make_unique<draco::GeometryMetadata>();
    // Metadata is written between the header and the point count, so the count no longer stands at
    // byte 11.
    metadata->AddEntryString("scanner", "a name long enough to move the point count along");
    cloud->AddMetadata(std::move(metadata));
  }
  draco::Encoder encoder;
  // Draco can use its k-d tree coding for float positions only when they are quantised, so the
  // speed 0 variant depends on this line.
  encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 11);
  encoder.SetSpeedOptions(speed, speed);
  draco::EncoderBuffer buffer;
  if (!encoder.EncodePointCloudToBuffer(*cloud, &buffer).ok()) {
    return {};
  }
  return {buffer.data(), buffer.data() + buffer.size()};
}

// Overwrites the point count that follows the 11-byte Draco header (and any metadata).
std::vector<std::uint8_t> withDeclaredPoints(std::vector<std::uint8_t> encoded, std::size_t countAt,
                                             std::int32_t points) {
  // Only these four bytes change and the rest of the encoding stays as it was. The caller must
  // pass an offset with at least four bytes after it.
  std::memcpy(encoded.data() + countAt, &points, sizeof points);
  return encoded;
}

// Where the count of an encoding with metadata stands: found by its known value.
std::size_t countOffset(const std::vector<std::uint8_t>& encoded, std::int32_t points) {
  // The search starts behind the header and takes the first four bytes that match. Adding 4 on the
  // left avoids an underflow for short encodings. A result of 0 means not found, as a real offset
  // is at least 11.
  for (std::size_t at = 11; at + 4 <= encoded.size(); ++at) {
    std::int32_t value = 0;
    std::memcpy(&value, encoded.data() + at, sizeof value);
    if (value == points) {
      return at;
    }
  }
  return 0;
}

// A mesh of one triangle: not a point cloud, whatever its vertices.
std::vector<std::uint8_t> encodeTriangle() {
  draco::TriangleSoupMeshBuilder builder;
  builder.Start(1);
  const int position =
      builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  builder.SetAttributeValuesForFace(position, draco::FaceIndex(0), draco::Vector3f(0, 0, 0).data(),
                                    draco::Vector3f(1, 0, 0).data(),
                                    draco::Vector3f(0, 1, 0).data());
  auto mesh = builder.Finalize();
  draco::Encoder encoder;
  draco::EncoderBuffer buffer;
  if (!mesh || !encoder.EncodeMeshToBuffer(*mesh, &buffer).ok()) {
    return {};
  }
  return {buffer.data(), buffer.data() + buffer.size()};
}

struct BadDracoRow {
  const char* name;
  std::vector<std::uint8_t> payload;
};

class BadDracoTest : public ::testing::TestWithParam<BadDracoRow> {};

TEST_P(BadDracoTest, Fails) {
  EXPECT_FALSE(decodeDracoCloud(GetParam().payload));
}

std::vector<BadDracoRow> badPayloads() {
  std::vector<std::uint8_t> garbage(200);
  std::mt19937 random(3);
  // Seeded like the sample points, so the random bytes are the same in each run.
  std::generate(garbage.begin(), garbage.end(), [&] { return std::uint8_t(random()); });
  const auto generic = encodeWithLibrary(draco::GeometryAttribute::GENERIC, 3, 10);
  const auto flat = encodeWithLibrary(draco::GeometryAttribute::POSITION, 2, 10);
  std::vector<BadDracoRow> rows{
      {"empty", {}},
      {"headerOnly", std::vector<std::uint8_t>(16, 0)},
      {"garbage", veyrun::payloads::dracoCloud(garbage)},
      {"noPositionAttribute", veyrun::payloads::dracoCloud(generic)},
      {"twoComponentPosition", veyrun::payloads::dracoCloud(flat)},
      {"meshInsteadOfCloud", veyrun::payloads::dracoCloud(encodeTriangle())},
  };
  auto truncated =
      veyrun::payloads::dracoCloud(encodeWithLibrary(draco::GeometryAttribute::POSITION, 3, 50));
  // Half of a valid payload: the start still reads as a proper cloud, but the data ends early.
  truncated.resize(truncated.size() / 2);
  rows.push_back({"truncated", truncated});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Payloads, BadDracoTest, ::testing::ValuesIn(badPayloads()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DracoCloudDecoderTest, BoolPositionsAreNoPosition) {
  const auto encoded = encodeBoolPositions(10);
  // An empty encoding would be refused for another reason, so it is ruled out first.
  ASSERT_FALSE(encoded.empty());
  const auto cloud = decodeDracoCloud(veyrun::payloads::dracoCloud(encoded));
  ASSERT_FALSE(cloud);
  EXPECT_EQ(cloud.error(), DecodeError::NoPosition);
}

struct DracoLimitRow {
  const char* name;
  std::vector<std::uint8_t> encoded;
  // An empty pair of braces in a row keeps the decoder's default limits.
  DracoLimits limits;
  // Points decoded, or 0 for a payload refused before decoding.
  std::size_t points;
};

// GoogleTest calls this when it prints a parameter, so messages show the row's name instead of a
// dump of its bytes.
void PrintTo(const DracoLimitRow& row, std::ostream* out) {
  *out << row.name;
}

class DracoLimitTest : public ::testing::TestWithParam<DracoLimitRow> {};

TEST_P(DracoLimitTest, DeclaredPointsAreCheckedBeforeDecoding) {
  ASSERT_FALSE(GetParam().encoded.empty());
  const auto cloud =
      decodeDracoCloud(veyrun::payloads::dracoCloud(GetParam().encoded), GetParam().limits);
  // The exact error matters: a payload that Draco merely failed to decode would report something
  // else than TooManyPoints.
  if (GetParam().points == 0) {
    ASSERT_FALSE(cloud);
    EXPECT_EQ(cloud.error(), DecodeError::TooManyPoints);
  } else {
    ASSERT_TRUE(cloud);
    EXPECT_EQ((*cloud)->size(), GetParam().points);
  }
}

std::vector<DracoLimitRow> limitRows() {
  const auto constant = encodeCloud(100, 10, true);
  const auto scattered = encodeCloud(500, 0, false);
  const auto described = encodeCloud(100, 10, true, true);
  // Looked up rather than written as 11, because the metadata in this encoding moves the count.
  const std::size_t describedAt = countOffset(described, 100);
  // Two bounds apply. The bytes allow 256 * 58 = 14848 points, so 14848 pass and 14849 are
  // refused. The cap is inclusive: 500 points pass with maxPoints 500 and fail with 499.
  return {
      // 74 bytes that Draco itself would decode into 100 million points.
      {"hundredMillionInSeventyFourBytes", withDeclaredPoints(constant, 11, 100000000), {}, 0},
      {"constantCloudAsItCame", constant, {}, 100},
      // 58 bytes of Draco hold at most 256 points each.
      {"asManyAsTheBytesCanHold", withDeclaredPoints(constant, 11, 256 * 58), {}, 256 * 58},
      {"moreThanTheBytesCanHold", withDeclaredPoints(constant, 11, 256 * 58 + 1), {}, 0},
      {"kdTreeAtTheCap", scattered, {.maxPoints = 500}, 500},
      {"kdTreeOverTheCap", scattered, {.maxPoints = 499}, 0},
      {"countAfterMetadata", withDeclaredPoints(described, describedAt, 100000000), {}, 0},
      {"metadataAsItCame", described, {}, 100},
  };
}

INSTANTIATE_TEST_SUITE_P(Rows, DracoLimitTest, ::testing::ValuesIn(limitRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DracoLimitFixturesTest, EncodingsAreWhatTheRowsAssume) {
  // The rows rely on the methods chosen, on the count right after the header and on the
  // metadata moving it.
  const auto constant = encodeCloud(100, 10, true);
  // The rows multiply by this size, so a Draco release that encodes the constant cloud differently
  // shows up here.
  ASSERT_EQ(constant.size(), 58u);
  // Byte 8 of a Draco header names the encoding method, after five bytes of magic, two of version
  // and one of geometry type.
  EXPECT_EQ(constant[8], draco::POINT_CLOUD_SEQUENTIAL_ENCODING);
  EXPECT_EQ(encodeCloud(500, 0, false)[8], draco::POINT_CLOUD_KD_TREE_ENCODING);
  EXPECT_EQ(countOffset(constant, 100), 11u);
  EXPECT_GT(countOffset(encodeCloud(100, 10, true, true), 100), 11u);
}

}  // namespace
}  // namespace ravlo
