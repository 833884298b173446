#include "cloud/DracoCloudDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

#include <draco/compression/encode.h>
#include <draco/point_cloud/point_cloud_builder.h>

#include "ScannerPayloads.h"
#include "support/TempDir.h"

namespace ravlo {
namespace {

using Xyz = std::array<float, 3>;

std::vector<Xyz> samplePoints(std::size_t count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-10.0f, 30.0f);
  std::vector<Xyz> points(count);
  for (Xyz& p : points) {
    p = {coordinate(random), coordinate(random), coordinate(random)};
  }
  return points;
}

class DracoEncoderRun : public ::testing::Test {
 protected:
  // Writes the points as an ASCII PLY (with a colour property on request) and encodes it
  // with Debian's draco_encoder.
  std::vector<std::uint8_t> encode(const std::vector<Xyz>& points, const std::string& options,
                                   bool withColour) {
    const auto ply = dir.path() / "in.ply";
    const auto drc = dir.path() / "out.drc";
    {
      std::ofstream out(ply);
      out << "ply\nformat ascii 1.0\nelement vertex " << points.size()
          << "\nproperty float x\nproperty float y\nproperty float z\n";
      if (withColour) {
        out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
      }
      out << "end_header\n";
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

std::vector<std::uint8_t> encodeWithLibrary(draco::GeometryAttribute::Type type, int components,
                                            int pointCount) {
  draco::PointCloudBuilder builder;
  builder.Start(static_cast<draco::PointIndex::ValueType>(pointCount));
  const int attribute =
      builder.AddAttribute(type, static_cast<std::int8_t>(components), draco::DT_FLOAT32);
  for (int i = 0; i < pointCount; ++i) {
    const std::array<float, 4> value{float(i), float(i) * 2, float(i) * 3, 1.0f};
    builder.SetAttributeValueForPoint(attribute, draco::PointIndex(i), value.data());
  }
  auto cloud = builder.Finalize(false);
  draco::Encoder encoder;
  draco::EncoderBuffer buffer;
  if (!cloud || !encoder.EncodePointCloudToBuffer(*cloud, &buffer).ok()) {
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
  std::generate(garbage.begin(), garbage.end(), [&] { return std::uint8_t(random()); });
  const auto generic = encodeWithLibrary(draco::GeometryAttribute::GENERIC, 3, 10);
  const auto flat = encodeWithLibrary(draco::GeometryAttribute::POSITION, 2, 10);
  std::vector<BadDracoRow> rows{
      {"empty", {}},
      {"headerOnly", std::vector<std::uint8_t>(16, 0)},
      {"garbage", veyrun::payloads::dracoCloud(garbage)},
      {"noPositionAttribute", veyrun::payloads::dracoCloud(generic)},
      {"twoComponentPosition", veyrun::payloads::dracoCloud(flat)},
  };
  auto truncated =
      veyrun::payloads::dracoCloud(encodeWithLibrary(draco::GeometryAttribute::POSITION, 3, 50));
  truncated.resize(truncated.size() / 2);
  rows.push_back({"truncated", truncated});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Payloads, BadDracoTest, ::testing::ValuesIn(badPayloads()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
