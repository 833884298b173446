#pragma once

#include <memory>

#include <QDateTime>
#include <QString>

#include "kavo/data/Schemas.h"

namespace kavo {

// A row of the project list. Records are compared by identity: a reload makes new ones, so
// check marks held for old records never land on the reloaded rows.
struct Project {
  QString projectId;
  QString name;
  QDateTime createdAt;  // local time
  qsizetype pointCount = 0;
};
using ProjectRecord = std::shared_ptr<const Project>;

// `toProject`: the list record of a stored project.
class RtkProjectExt {
 public:
  [[nodiscard]] static ProjectRecord toProject(const RtkProject& project);
};

}  // namespace kavo
