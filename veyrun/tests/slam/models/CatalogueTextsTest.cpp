#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "app/Messages.h"
#include "generated/l10n/MessageSeam.h"
#include "slam/models/BatterySafeStatus.h"
#include "slam/models/PellarErrorStatus.h"
#include "slam/models/SlamGen2Status.h"

namespace veyrun {
namespace {

using test::jsonObject;

// Every text of every flag, as the records give it at this moment.
QStringList allTexts() {
  QStringList texts = PellarErrorStatus::map(jsonObject(
                                                 R"({"statusCode2": 0, "statusCode3": 2175,
                                                     "statusCode4": 256, "statusCode5": -1})"))
                          ->getStatus();
  const QJsonObject everyBit = jsonObject(
      R"({"code_command": -1, "code_mcu": -1, "code_fpga": -1, "code_i2000": -1, "code_imu": -1,
          "code_raster": -1, "code_time_sync": -1, "code_lidar": -1, "code_camera": -1})");
  texts << SlamGen2Status::fromMap(everyBit)->errors();
  for (const BatterySafeLine& line : BatterySafeStatus::fromInt(-1).lines()) texts << line.text;
  return texts;
}

// The records' own English texts must be the catalogue's: the catalogue answers through the
// seam once it is installed, the records' texts only before.
TEST(CatalogueTextsTest, theCatalogueAndTheRecordsAgreeInEnglish) {
  Messages::install(nullptr);
  const QStringList own = allTexts();
  ASSERT_EQ(own.size(), 38 + 83 + 10);
  l10n::installMessageSeam({}, {});
  EXPECT_EQ(allTexts(), own);
  Messages::install(nullptr);
}

}  // namespace
}  // namespace veyrun
