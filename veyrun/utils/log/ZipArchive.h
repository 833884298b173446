#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <optional>

#include <QString>

#include <zip.h>

#include <tl/expected.hpp>

namespace veyrun::zipfile {

// An open archive; a handle that is not closed is discarded, so a failed write leaves no file.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// The text of a libzip error code (as `zip_open` reports it).
[[nodiscard]] QString errorText(int code);
// The text of the archive's last error.
[[nodiscard]] QString errorText(zip_t* archive);

// What an entry keeps of the file it was made from.
struct FileStamp {
  std::time_t modified = 0;
  mode_t mode = 0;  // type and permission bits, as stat gives them
};
// The stamp of the file at `path`; none when it cannot be read.
[[nodiscard]] std::optional<FileStamp> stampOf(const QString& path);

// Adds the file at `source` as a Deflate entry at `level` (1..9) carrying `stamp`. libzip
// reads the file only when the archive is closed. An entry name already taken is an error.
[[nodiscard]] tl::expected<void, QString> addFile(zip_t* archive, const QString& entry,
                                                  const QString& source, const FileStamp& stamp,
                                                  int level);

}  // namespace veyrun::zipfile
