#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include "kavo/common/log/OvLogWriter.h"

namespace veyrun::test {

// The lines of one ring file of the app log below an application-support folder,
// once this process's log writers got through the lines queued so far.
inline QStringList logLines(const QString& appSupport, const QString& file = "app_0.txt") {
  kavo::OvLogWriter::flushAll();
  QFile log(QDir(appSupport).filePath("log/" + file));
  if (!log.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace veyrun::test
