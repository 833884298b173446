/*
 * Drives the photo bloc of one point on a real repository in a temporary folder: events go in, and
 * the tests read back its state, its notices, the files on disk and the stored point. A successful
 * save or delete may finish after add returns, so the tests wait for the image count to reach its
 * new value before checking what depends on it.
 */
#include "kavo/ui/coord/photo/PointPhotoViewBloc.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "CoordTestWorld.h"

namespace kavo::test {
namespace {

using veyrun::test::waitUntil;

class PointPhotoViewBlocTest : public CoordTestWorld {
 protected:
  // A captured file, as the camera leaves one.
  QString capture(int n) {
    const QString dir = folders.path("captures");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/shot%1.jpg").arg(n);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // A few bytes are enough, as the tests look at names, counts and existence and not at the
    // picture. The file is closed when it goes out of scope, so the bytes are written out before
    // the path is used.
    file.write("\xff\xd8\xff\xd9");
    return path;
  }
  void open(const QString& id) {
    bloc = std::make_unique<PointPhotoViewBloc>(*projects);
    // Listening starts before the point is queried, so a notice raised by the query itself would
    // be recorded too.
    notices = bloc->listenNotice([this](const QString& text) { told << text; });
    bloc->add(photo::QueryPoint{id});
  }
  void takePhotos(int count) {
    const QDateTime start = QDateTime::fromString("2024-05-17T14:03:07.042", Qt::ISODateWithMs);
    for (int i = 0; i < count; ++i) {
      const int before = bloc->state().imageCount();
      // Each photo is dated one millisecond after the one before, which keeps the names apart:
      // 07.042 gives "07-042" and the next gives "07-043".
      bloc->add(photo::SavePointMaker{capture(i), start.addMSecs(i)});
      ASSERT_TRUE(waitUntil([&] { return bloc->state().imageCount() == before + 1; }));
    }
  }

  // Built on the base fixture's repository, which outlives it because base class members are
  // destroyed after those of the derived class.
  std::unique_ptr<PointPhotoViewBloc> bloc;
  veyrun::Subscription notices;
  QStringList told;
};

TEST_F(PointPhotoViewBlocTest, savedPhotosAreNamedByTheirTimeInThePointsFolder) {
  store(blhPoint("a", 22.6, 114.1, 1.0));
  open("a");
  // The title is the shown position, counted from 1, over the number of photos. A point without
  // photos opens at 1, and saving leaves the position where it was.
  EXPECT_EQ(bloc->state().title(), "1/0");
  takePhotos(2);
  const QStringList images = bloc->state().images;
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(QFileInfo(images[0]).fileName(), "24-05-17_14-03-07-042.jpg");
  EXPECT_EQ(QFileInfo(images[1]).fileName(), "24-05-17_14-03-07-043.jpg");
  EXPECT_TRUE(images[0].endsWith("coordinateRes/a/images/24-05-17_14-03-07-042.jpg"));
  EXPECT_TRUE(QFileInfo::exists(images[1]));
  EXPECT_EQ(bloc->state().title(), "1/2");
}

TEST_F(PointPhotoViewBlocTest, deletingMovesTheIndexAsTheGalleryShowsIt) {
  store(blhPoint("a", 22.6, 114.1, 1.0));
  open("a");
  takePhotos(3);
  bloc->add(photo::PhotoViewIndexChanged{2});
  EXPECT_EQ(bloc->state().title(), "3/3");
  // The last photo is the one shown, so the position has to step back with it, from "3/3" to
  // "2/2". Deleting the first photo further down keeps position 1 and brings the former second
  // photo there.
  bloc->add(photo::RemovePointMaker{2});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().imageCount() == 2; }));
  EXPECT_EQ(bloc->state().title(), "2/2");
  bloc->add(photo::PhotoViewIndexChanged{0});
  const QString second = bloc->state().images[1];
  bloc->add(photo::RemovePointMaker{0});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().imageCount() == 1; }));
  EXPECT_EQ(bloc->state().title(), "1/1");
  EXPECT_EQ(bloc->state().images[0], second);
  // Deleting the only photo takes the position down to 0, unlike the "1/0" of a point opened
  // without photos.
  bloc->add(photo::RemovePointMaker{0});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().imageCount() == 0; }));
  EXPECT_EQ(bloc->state().title(), "0/0");
  // A photo arriving in the empty list is shown, and a later delete works.
  takePhotos(1);
  EXPECT_EQ(bloc->state().title(), "1/1");
  bloc->add(photo::RemovePointMaker{0});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().imageCount() == 0; }));
  EXPECT_EQ(bloc->state().title(), "0/0");
}

TEST_F(PointPhotoViewBlocTest, aDeleteOutsideTheListDoesNothing) {
  store(blhPoint("a", 22.6, 114.1, 1.0));
  open("a");
  takePhotos(1);
  // With one photo only index 0 is valid; 1 is the case just past the end.
  for (int index : {-1, 1, 7}) bloc->add(photo::RemovePointMaker{index});
  // No change is expected that could be waited for, so pending events are run once to let a wrong
  // delete show itself.
  QCoreApplication::processEvents();
  EXPECT_EQ(stored("a")->imagePaths.size(), 1);
  EXPECT_EQ(bloc->state().title(), "1/1");
}

TEST_F(PointPhotoViewBlocTest, aVanishedCaptureIsAnErrorAndNothingIsRecorded) {
  store(blhPoint("a", 22.6, 114.1, 1.0));
  open("a");
  const QString path = capture(0);
  QFile::remove(path);
  bloc->add(photo::SavePointMaker{path, QDateTime::currentDateTime()});
  EXPECT_EQ(told, QStringList{"Operation failed"});
  EXPECT_TRUE(stored("a")->imagePaths.isEmpty());
}

TEST_F(PointPhotoViewBlocTest, anUnknownPointSavesAndDeletesNothing) {
  open("unknown");
  EXPECT_FALSE(bloc->hasPoint());
  const QString path = capture(0);
  bloc->add(photo::SavePointMaker{path, QDateTime::currentDateTime()});
  bloc->add(photo::RemovePointMaker{0});
  EXPECT_EQ(bloc->state().title(), "1/0");
  // The capture stays where the camera left it, and no folder is made for the unknown id.
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_FALSE(QDir(folders.path("support") + "/kavo/coordinateRes/unknown").exists());
}

TEST_F(PointPhotoViewBlocTest, twoControllersOfOnePointSeeEachOthersPhotos) {
  store(blhPoint("a", 22.6, 114.1, 1.0));
  // The second bloc gets no save event. The repository is the one thing the test hands to both, so
  // its count has to rise through that.
  PointPhotoViewBloc thumbnail(*projects);
  thumbnail.add(photo::QueryPoint{"a"});
  open("a");
  takePhotos(1);
  ASSERT_TRUE(waitUntil([&] { return thumbnail.state().imageCount() == 1; }));
}

}  // namespace
}  // namespace kavo::test
