#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace veyrun {

// Query parameters in the order they are written.
using QueryParams = std::vector<std::pair<QString, QString>>;

// The encoded query text "k=v&k=v". Every byte outside the unreserved set is
// percent-encoded, "+" included: a scanner reads a bare "+" as a blank.
[[nodiscard]] QByteArray encodeQuery(const QueryParams& params);

// The path without its query, for logs and messages: a query may carry credentials.
[[nodiscard]] QString pathWithoutQuery(const QString& path);

}  // namespace veyrun
