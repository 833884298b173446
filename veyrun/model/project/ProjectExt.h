#pragma once

#include <QByteArray>
#include <QJsonObject>

#include "model/project/Project.h"

namespace veyrun {

// A project record in the cloud's save form.
class ProjectExt {
 public:
  // "name", "size", "serial_no", "project_id", "sortie_id", "project_created_at",
  // "project_updated_at", "file_num" and "file_list" (the stored tree in its request form;
  // entries that do not read as file entries are left out, an unreadable tree gives []).
  [[nodiscard]] static QJsonObject toMap(const Project& project);
  // The same as compact JSON text with the keys in that order, and each tree entry's keys in
  // the request form's order, as the cloud reads them.
  [[nodiscard]] static QByteArray toJsonText(const Project& project);
  // {"project_id", "name"} of a rename, in that order.
  [[nodiscard]] static QByteArray renameJsonText(const QString& projectId, const QString& name);
};

}  // namespace veyrun
