/*
 * Appends raw blocks to a file whose path is asked for on the first append and kept until forget.
 * The file is opened anew for each append and closed on return.
 */
#include "slam/src/protocol/RawDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcRawData, "veyrun.live.rawdata")

}  // namespace

RawDataFile::RawDataFile(std::function<QString()> pathForNew, bool truncate)
    : pathForNew(std::move(pathForNew)), truncate(truncate) {}

bool RawDataFile::append(QByteArrayView bytes) {
  QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
  if (current.isEmpty()) {
    current = pathForNew();
    QDir().mkpath(QFileInfo(current).absolutePath());
    // Only the append that picks the path truncates; later ones would otherwise wipe the blocks
    // before them.
    if (truncate) mode = QIODevice::WriteOnly | QIODevice::Truncate;
  }
  QFile file(current);
  const bool written = file.open(mode) && file.write(bytes.data(), bytes.size()) == bytes.size() &&
                       file.write("\n\n", 2) == 2;
  // Later failures stay silent until forget resets the flag, though each still returns false.
  if (!written && !failureLogged) {
    failureLogged = true;
    qCWarning(lcRawData).noquote()
        << "cannot write raw data to" << current << ":" << file.errorString();
  }
  return written;
}

void RawDataFile::forget() {
  current.clear();
  failureLogged = false;
}

}  // namespace veyrun
