#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "kavo/common/log/OvLogWriter.h"
#include "kavo/common/log/OvLogger.h"

namespace kavo::test {

// A fresh application-support folder for the module writer, restored after.
class LogTestFolder {
 public:
  LogTestFolder() : previous(OvLogger::appSupportDir()) { OvLogger::setAppSupportDir(root.path()); }
  ~LogTestFolder() { OvLogger::setAppSupportDir(previous); }
  LogTestFolder(const LogTestFolder&) = delete;
  LogTestFolder& operator=(const LogTestFolder&) = delete;

  [[nodiscard]] QString supportDir() const { return root.path(); }
  [[nodiscard]] QString logDir() const { return root.filePath("log"); }
  [[nodiscard]] QString file(const QString& name) const { return QDir(logDir()).filePath(name); }
  [[nodiscard]] bool exists(const QString& name) const { return QFile::exists(file(name)); }
  // The file once the writers got through the lines queued so far.
  [[nodiscard]] QByteArray read(const QString& name) const {
    OvLogWriter::flushAll();
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A ring file of the given size without writing it line by line.
  void makeFile(const QString& name, qint64 size) const {
    QDir().mkpath(logDir());
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly)) f.resize(size);
  }
  [[nodiscard]] qint64 size(const QString& name) const { return QFile(file(name)).size(); }

 private:
  QTemporaryDir root;
  QString previous;
};

}  // namespace kavo::test
