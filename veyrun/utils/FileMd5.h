#pragma once

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

namespace veyrun {

// Reads a file in 3 MiB pieces into an MD5 digest: 32 lower-case hexadecimal characters, or
// the file's error text. Blocks; safe on any thread.
[[nodiscard]] tl::expected<QString, QString> computeFileMd5(const QString& path);

// computeFileMd5 on a background worker, which gets the path and gives back the text only, so a
// package of hundreds of megabytes never stalls the screens.
[[nodiscard]] QCoro::Task<tl::expected<QString, QString>> getFileMd5(QString path);

}  // namespace veyrun
