#pragma once

#include "common/database/StoreCode.h"
#include "common/database/StoreWriter.h"
#include "model/project/Project.h"

namespace veyrun {

// Adding project records under the store's own id sequence.
class ProjectHelper {
 public:
  // Adds the record, whatever its `id`, under the largest stored id plus one (1 for an empty
  // store), allocated inside this write so two additions can never take the same id.
  // Returns the new id.
  [[nodiscard]] static StoreResult<qint64> incrementalId(StoreWriter& writer,
                                                         const Project& project);
};

}  // namespace veyrun
