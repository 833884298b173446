#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

namespace veyrun {

class Project;

// The texts the project screens make of a record.
namespace projectTexts {

// The catalogue's text of `key`, else the English one.
[[nodiscard]] QString text(const char* key, const QString& english);
[[nodiscard]] QString text(const char* key, const QString& english, const QVariantList& args);

// The short form of an id: its part after the last "-" from its seventh character on (the
// last six hexadecimal digits of a UUID); a shorter part is kept whole, and an id without "-"
// is its own short form.
[[nodiscard]] QString shortId(const QString& projectId);
// The name when it is not empty, else the short id.
[[nodiscard]] QString cardTitle(const QString& projectId, const std::optional<QString>& name);
// "Size: 1.50 KB"; no size counts as 0.
[[nodiscard]] QString sizeText(std::optional<qint64> size);
// The stored UTC time shown at UTC+8; "" when it does not parse.
[[nodiscard]] QString cardTimeText(const QString& projectCreatedAt);

}  // namespace projectTexts
}  // namespace veyrun
