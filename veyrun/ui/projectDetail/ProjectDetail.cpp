/*
 * Looks the record up once, in the constructor, and answers title and values from that copy, so a
 * later change in the store does not show here. A store that is not open, a failed query and an
 * empty result end alike, with no record.
 */
#include "ui/projectDetail/ProjectDetail.h"

#include "common/database/ObjectStore.h"

namespace veyrun {
namespace {

QString orDash(const QString& value) {
  return value.isEmpty() ? QStringLiteral("-") : value;
}

}  // namespace

ProjectDetail::ProjectDetail(const std::function<std::shared_ptr<ObjectStore>()>& store,
                             QString projectId, QObject* parent)
    : QObject(parent) {
  const auto opened = store ? store() : nullptr;
  if (!opened) return;
  const auto records = opened->query<Project>({StoreFilter{
      .field = QStringLiteral("projectId"), .op = FilterOp::equal, .value = projectId}});
  if (records && !records->empty()) found = records->front();
}

QString ProjectDetail::title() const {
  if (!found) return QStringLiteral("-");
  // A missing or empty name falls back to the project id, and an empty id to "-".
  if (found->name() && !found->name()->isEmpty()) return *found->name();
  return orDash(found->projectId());
}

QStringList ProjectDetail::values() const {
  if (!found) return {"-", "-", "-", "-"};
  return {orDash(found->deviceSn()), orDash(found->projectId()), orDash(found->sortieId()),
          orDash(found->projectCreatedAt())};
}

}  // namespace veyrun
