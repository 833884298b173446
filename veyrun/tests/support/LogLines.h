#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

namespace veyrun::test {

// The lines of one ring file of the app log below an application-support folder.
inline QStringList logLines(const QString& appSupport, const QString& file = "app_0.txt") {
  QFile log(QDir(appSupport).filePath("log/" + file));
  if (!log.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace veyrun::test
