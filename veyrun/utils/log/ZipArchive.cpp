/*
 * Wraps the libzip calls for adding a file under its original time and mode, and turns libzip
 * errors into text. A stamp is taken from the original file, so addFile can read a copy and still
 * record the original's data.
 */
#include "utils/log/ZipArchive.h"

#include <sys/stat.h>

#include <QFile>

namespace veyrun::zipfile {

QString errorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error struct, so it is copied before zip_error_fini releases it.
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

QString errorText(zip_t* archive) {
  return QString::fromUtf8(zip_strerror(archive));
}

std::optional<FileStamp> stampOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return FileStamp{.modified = info.st_mtime, .mode = info.st_mode};
}

tl::expected<void, QString> addFile(zip_t* archive, const QString& entry, const QString& source,
                                    const FileStamp& stamp, int level) {
  const auto failed = [&] {
    return tl::unexpected(entry + QStringLiteral(": ") + errorText(archive));
  };
  zip_source_t* data = zip_source_file(archive, QFile::encodeName(source).constData(), 0, 0);
  if (!data) return failed();
  const zip_int64_t index =
      zip_file_add(archive, entry.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
  // The archive owns the source once the add succeeds; only after a failed add must it be freed
  // here.
  if (index < 0) {
    zip_source_free(data);
    return failed();
  }
  // A regular file with mode 0100644 (0x81A4) is stored as 0x81A40000.
  const auto at = static_cast<zip_uint64_t>(index);
  // The Unix mode sits in the high half of the external attributes.
  if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) !=
          0 ||
      zip_file_set_mtime(archive, at, stamp.modified, 0) != 0 ||
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(stamp.mode) << 16) != 0) {
    return failed();
  }
  return {};
}

}  // namespace veyrun::zipfile
