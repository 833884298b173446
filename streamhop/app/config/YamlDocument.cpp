/*
 * Turns a file into a YAML node, or into an error that names the path and, for bad YAML, the line.
 */
#include "app/config/YamlDocument.h"

#include <QFile>

namespace streamhop {

Result<YAML::Node> loadYamlFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  }
  const QByteArray text = file.readAll();
  // readAll returns just the bytes it got, so a failed read shows only in the file's error state.
  if (file.error() != QFileDevice::NoError) {
    return failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  }
  try {
    return YAML::Load(text.toStdString());
  } catch (const YAML::Exception& e) {
    // yaml-cpp counts lines from 0.
    return failure(QStringLiteral("%1 is not valid YAML (line %2): %3")
                       .arg(path)
                       .arg(e.mark.line + 1)
                       .arg(QString::fromStdString(e.msg)));
  }
}

}  // namespace streamhop
