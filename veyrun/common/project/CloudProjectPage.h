#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "model/project/Project.h"
#include "utils/Result.h"

namespace veyrun {

enum class CloudPageCode {
  badPage,  // no "data" object or list, or a record that does not read
  noUser,   // records while nobody is signed in
};

// One page of the cloud's project list, read from the decoded answer body
// {"data": {"total", "current_page", "data": [record, ...]}}. A plain value.
struct CloudProjectPage {
  qint64 total = 0;
  std::optional<qint64> currentPage;
  // Records as the page lists them, before any are skipped.
  qsizetype served = 0;
  // Uploaded records of `owner`, without id; a later duplicate of an id stays in the list.
  std::vector<Project> projects;
  // "project_id" texts that are no project identifier (a lower-case UUID); skipped.
  QStringList skippedIds;

  // Fails for a record without "project_id", "sortie_id" or "serial_no" as text, an optional
  // text of another type, or a "size" that is neither a number nor a text; a "size" text that
  // does not parse gives no size.
  [[nodiscard]] static Result<CloudProjectPage, CloudPageCode> read(const QVariant& body,
                                                                    const QString& owner,
                                                                    bool signedIn);
};

}  // namespace veyrun
