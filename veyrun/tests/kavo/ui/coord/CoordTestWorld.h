#pragma once

#include <map>
#include <memory>

#include <QFile>

#include <gtest/gtest.h>

#include "kavo/data/ProjectRepository.h"
#include "kavo/support/TransformationStandIn.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo::test {

// The module's store in a temporary folder with the loopback transformation stand-in
// computing with PROJ, and a current project on a 3-degree zone at 114 E.
class CoordTestWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    TransformationSettings s;
    s.port = standIn.port();
    s.timeoutMs = 1500;
    projects = std::make_unique<ProjectRepository>(secrets, s);
    auto config = CoordinateSystemConfig::defaultConfig();
    config =
        config.copyWith({.projection = config.projection.copyWith({.centralMeridian = 114.0})});
    auto made = projects->projectBuilder().setName(QStringLiteral("zone")).create(config);
    ASSERT_TRUE(made) << made.error().detail.toStdString();
    ASSERT_TRUE(projects->applyProject(*made));
    project = *made;
  }

  static CoordPoint blhPoint(const QString& id, double b, double l, double h) {
    CoordPoint point;
    point.id = id;
    point.name = id;
    point.type = QStringLiteral("input");
    point.originalCoordSystem = QStringLiteral("BLH");
    point.blh = BlhCoord{b, l, h};
    point.createdAt = QDateTime::fromMSecsSinceEpoch(1715954587042, Qt::UTC);
    point.updatedAt = point.createdAt;
    return point;
  }
  // Stores a point through the repository (with its other forms from the stand-in), dated
  // when it has no date.
  void store(CoordPoint point) {
    if (!point.createdAt.isValid()) {
      point.createdAt = QDateTime::fromMSecsSinceEpoch(1715954587042, Qt::UTC);
      point.updatedAt = point.createdAt;
    }
    auto added = veyrun::test::await(projects->addPoint(point));
    ASSERT_TRUE(added) << added.error().detail.toStdString();
  }
  std::optional<CoordPoint> stored(const QString& id) {
    auto found = projects->findPoint(id);
    EXPECT_TRUE(found);
    return found ? *found : std::nullopt;
  }
  QString csText() const {
    QFile file(project.coordinateSystem->path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  TransformationStandIn standIn;
  std::unique_ptr<ProjectRepository> projects;
  RtkProject project;
};

}  // namespace kavo::test
