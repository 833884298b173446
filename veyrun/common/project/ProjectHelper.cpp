#include "common/project/ProjectHelper.h"

namespace veyrun {

StoreResult<qint64> ProjectHelper::incrementalId(StoreWriter& writer, const Project& project) {
  QVariantList row = project.toRow();
  row[0] = QVariant();  // a null key is what makes the writer allocate one
  auto key = writer.addRow(Project::tableSchema().name, std::move(row));
  if (!key) return tl::unexpected(key.error());
  return key->toLongLong();
}

}  // namespace veyrun
