#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// The package's file name from its cloud link: the last segment of the URL's path,
// percent-decoded, without query and fragment. It becomes a path in the documents folder and on
// the scanner, so a name that could leave its folder is refused: empty, "." or "..", one with
// "/", "\", NUL or another control character, or longer than 255 bytes. Refused names are none.
[[nodiscard]] std::optional<QString> packageFileName(const QString& link);

// A link the package may be fetched from: http or https, with a usable file name. Anything else
// (file:, ftp:, a name that is refused) would read or write where no package belongs.
[[nodiscard]] bool isUsablePackageLink(const std::optional<QString>& link);

}  // namespace veyrun
