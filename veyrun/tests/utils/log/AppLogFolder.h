#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include "kavo/common/log/OvLogWriter.h"
#include "support/TempFolders.h"

namespace veyrun::test {

// The process folders of one test plus readers for the log folder below them.
class AppLogFolder {
 public:
  [[nodiscard]] const AppFolders& folders() const { return temp.get(); }
  [[nodiscard]] QString logDir() const { return QDir(folders().appSupport).filePath("log"); }
  [[nodiscard]] QString logFile(const QString& name) const { return QDir(logDir()).filePath(name); }
  // The file once the log writers got through the lines queued so far.
  [[nodiscard]] QByteArray read(const QString& path) const {
    kavo::OvLogWriter::flushAll();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  [[nodiscard]] QByteArray readLog(const QString& name) const { return read(logFile(name)); }
  static bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  // Puts a file where the log folder belongs, so that it cannot be made.
  [[nodiscard]] bool blockLogFolder() const { return write(logDir(), "not a folder"); }

 private:
  TempFolders temp;
};

}  // namespace veyrun::test
