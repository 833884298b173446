// The antenna schematic's label layer by the app's locale.
#include <gtest/gtest.h>

#include "kavo/ui/measure/MeasurePages.h"

namespace kavo {
namespace {

// The language alone decides: zh_TW, zh_Hant_HK and the hyphenated zh-Hans all give the zh image,
// while ja_JP, ko_KR and ar fall back to en. Paths are compared whole, so renaming an image means
// changing it here too.
TEST(SchematicLabels, chineseOfEveryScriptAndRegionGetsTheChineseLabelsAndTheRestEnglish) {
  const QString zh = QStringLiteral("assets/images/image_antenna_height_discription_zh.png");
  const QString en = QStringLiteral("assets/images/image_antenna_height_discription_en.png");
  const std::pair<const char*, QString> cases[] = {
      {"zh_CN", zh}, {"zh_TW", zh}, {"zh_Hant_HK", zh}, {"zh-Hans", zh}, {"zh", zh}, {"de_DE", en},
      {"fr_FR", en}, {"ja_JP", en}, {"en_US", en},      {"ko_KR", en},   {"ar", en}, {"iw_IL", en},
  };
  for (const auto& [name, layer] : cases) {
    EXPECT_EQ(schematicLabelLayer(QLocale(QString::fromLatin1(name))), layer) << name;
  }
}

}  // namespace
}  // namespace kavo
