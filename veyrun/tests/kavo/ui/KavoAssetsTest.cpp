// Every picture the module's screens name exists under exactly that name, reads as an
// image, and is one of the module's resources.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include "BuildPath.h"
#include "kavo/generated/KavoAssets.h"

namespace kavo {
namespace {

// Reads the whole build list as text. A failed open is recorded without ending the test, so the
// list is then empty and each picture is also reported as unlisted.
QString resourceList() {
  QFile file(QString(VEYRUN_KAVO_CMAKELISTS));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll());
}

TEST(KavoAssets, everyNamedPictureReadsAndIsAModuleResource) {
  const QString resources = resourceList();
  QStringList all = assets::vectorImages();
  all += assets::rasterImages();
  // Guards the loop below, which would pass without a single check if the lists came back empty.
  EXPECT_EQ(all.size(), 25);
  for (const QString& path : all) {
    // A reader rather than a plain QImage, because it can say why a picture did not load.
    QImageReader reader(QString(VEYRUN_KAVO_SOURCE_DIR) + "/" + path);
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": "
                                 << reader.errorString().toStdString();
    // One word of the resource list, whatever stands around it.
    const QRegularExpression listed(QStringLiteral("(^|\\s)") +
                                    QRegularExpression::escape(path) + QStringLiteral("(\\s|\\))"));
    // The path is escaped, so its dots match only dots, and a longer name such as `x.png.bak` does
    // not count as `x.png`.
    EXPECT_TRUE(listed.match(resources).hasMatch())
        << path.toStdString() << " is not among the module's resources";
  }
}

TEST(KavoAssets, theSchematicsLabelLayersAreTransparentOverTheDrawing) {
  for (const QString& layer : {QStringLiteral("en"), QStringLiteral("zh")}) {
    const QImage labels(QString(VEYRUN_KAVO_SOURCE_DIR) +
                        "/assets/images/image_antenna_height_discription_" + layer + ".png");
    const QImage drawing(QString(VEYRUN_KAVO_SOURCE_DIR) +
                         "/assets/images/image_antenna_height_discription_bg.png");
    ASSERT_FALSE(labels.isNull());
    // A drawing that failed to load shows up here, since a null image is 0 by 0.
    EXPECT_EQ(labels.size(), drawing.size()) << layer.toStdString();
    EXPECT_TRUE(labels.hasAlphaChannel());
    // An image can have an alpha channel and still be opaque, so one corner is sampled too.
    EXPECT_EQ(qAlpha(labels.pixel(0, 0)), 0) << layer.toStdString();
  }
}

}  // namespace
}  // namespace kavo
