/*
 * Checks the binding that passes Qt values to the viewer library's C exports, and the conversion
 * of the library's numbers to enums. A library that cannot be loaded fails each call tried with
 * libraryMissing, while a missing export fails only the call that needs it. Where a library loads,
 * FakeViewer scripts and reads the same loaded instance that the binding calls. The enum tests
 * need no library.
 */
#include "generated/ravlo/CloudManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "BuildPath.h"
#include "generated/ravlo/FakeViewer.h"
#include "generated/ravlo/ViewerEnums.h"

namespace veyrun {
namespace {

using testing::FakeViewer;

TEST(CloudManagerTest, MissingLibraryFailsEveryCallWithTheSameError) {
  QTemporaryDir dir;
  CloudManager cloud(dir.filePath("libravlo-ui.so"));
  const auto first = cloud.apiGetColorMode();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().code, ViewerError::libraryMissing);
  // A different operation has to report the same detail as the first failure.
  const auto later = cloud.apiPushPoseData(QByteArray(40, 'p'));
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().code, ViewerError::libraryMissing);
  EXPECT_EQ(later.error().detail, first.error().detail);
}

TEST(CloudManagerTest, RelativePathIsNeverSearched) {
  // The system loader would look up a bare name in its search path, so a result here could
  // otherwise depend on the machine.
  CloudManager cloud("libravlo-ui.so");
  const auto result = cloud.apiClearAllCloud();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, ViewerError::libraryMissing);
}

TEST(CloudManagerTest, MissingExportFailsOnlyItsOwnOperation) {
  FakeViewer fake(FAKE_RAVLO_UI_PARTIAL_PATH);
  // script() calls through a resolved pointer without checking it, so stop here if the fake did
  // not load.
  ASSERT_TRUE(fake.isLoaded());
  CloudManager cloud(FAKE_RAVLO_UI_PARTIAL_PATH);
  const auto size = cloud.apiGetPointSize();
  ASSERT_FALSE(size);
  EXPECT_EQ(size.error().code, ViewerError::exportMissing);
  EXPECT_TRUE(size.error().detail.contains("apiGetPointSize"));
  fake.script("colorMode", 2);
  EXPECT_EQ(cloud.apiGetColorMode(), 2U);
  EXPECT_FALSE(cloud.apiGetPointSize());  // still missing, still harmless
}

TEST(CloudManagerTest, TextLengthCountsUtf8BytesWithoutTheZero) {
  FakeViewer fake(FAKE_RAVLO_UI_PATH);
  CloudManager cloud(FAKE_RAVLO_UI_PATH);
  // The text has 16 characters but 25 UTF-8 bytes, so a character count would show up as a wrong
  // length. Its single space survives the splitting and joining in callsOf().
  const QString path = QString::fromUtf8("/tmp/点云/扫描 é.las");
  ASSERT_TRUE(cloud.apiStartSaveLasData(path));
  const QByteArray utf8 = path.toUtf8();
  EXPECT_EQ(fake.callsOf("apiStartSaveLasData"),
            QStringList{QStringLiteral("apiStartSaveLasData %1|%2|%2").arg(path).arg(utf8.size())});
}

TEST(CloudManagerTest, PushHandsTheWholePayload) {
  FakeViewer fake(FAKE_RAVLO_UI_PATH);
  CloudManager cloud(FAKE_RAVLO_UI_PATH);
  // Compared with true because the result's own truth only says that there is no error. The byte
  // 2A is logged as 42.
  EXPECT_EQ(cloud.apiPushComposeData(QByteArray(70, '\x2A')), true);
  EXPECT_EQ(cloud.apiPushCloudData(QByteArray()), true);
  EXPECT_EQ(fake.callsOf("apiPushComposeData"), QStringList{"apiPushComposeData 70 42"});
  // For an empty payload the fake logs 0 as the first byte without reading the buffer.
  EXPECT_EQ(fake.callsOf("apiPushCloudData"), QStringList{"apiPushCloudData 0 0"});
}

struct UnknownValueRow {
  const char* name;
  std::uint32_t value;
  // Returning no value gives the conversions of different enums one pointer type, so they fit in
  // one table.
  ViewerResult<void> (*convert)(std::uint32_t);
  const char* message;
};

class ViewerEnumsTest : public ::testing::TestWithParam<UnknownValueRow> {};

TEST_P(ViewerEnumsTest, NumberOutsideTheTableNamesEnumAndNumber) {
  const ViewerResult<void> converted = GetParam().convert(GetParam().value);
  ASSERT_FALSE(converted);
  EXPECT_EQ(converted.error().code, ViewerError::unknownValue);
  EXPECT_EQ(converted.error().detail, GetParam().message);
}

// Drops the converted value and keeps the error.
template <class E>
ViewerResult<void> convertTo(std::uint32_t value) {
  return fromValue<E>(value).map([](E) {});
}

// 3 is the first number past the colour modes. 4294967295 is the largest 32-bit value and must be
// printed unsigned, not as -1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ViewerEnumsTest,
    ::testing::Values(
        UnknownValueRow{"colorMode", 7, convertTo<EColorMode>, "Unknown value for EColorMode: 7"},
        UnknownValueRow{"colorModeFirstOut", 3, convertTo<EColorMode>,
                        "Unknown value for EColorMode: 3"},
        UnknownValueRow{"dimension", 2, convertTo<EDimension>, "Unknown value for EDimension: 2"},
        UnknownValueRow{"roaming", 9, convertTo<ERoamingMode>, "Unknown value for ERoamingMode: 9"},
        UnknownValueRow{"workMode", 4294967295U, convertTo<EWorkMode>,
                        "Unknown value for EWorkMode: 4294967295"},
        UnknownValueRow{"renderMode", 2, convertTo<ERenderMode>,
                        "Unknown value for ERenderMode: 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test can share this name, since the parameterised suite is registered as
// Rows/ViewerEnumsTest.
TEST(ViewerEnumsTest, KnownNumbersConvert) {
  EXPECT_EQ(fromValue<EColorMode>(2), EColorMode::eColorModeIntensity);
  EXPECT_EQ(fromValue<EDimension>(1), EDimension::eDimension2D);
  EXPECT_EQ(fromValue<ERenderMode>(1), ERenderMode::eRenderModeXRAY);
}

}  // namespace
}  // namespace veyrun
