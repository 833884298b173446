#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace veyrun::test {

// A whole file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace veyrun::test
