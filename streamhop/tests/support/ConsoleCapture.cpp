/*
 * Opens one file per stream in a temporary folder, lends both to a Console and reads them back by
 * path, so a caller sees only what has already reached the files.
 */
#include "support/ConsoleCapture.h"

#include <QFile>

namespace streamhop::test {
namespace {

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

ConsoleCapture::ConsoleCapture()
    : outFile(std::fopen(folder.filePath("out").toLocal8Bit().constData(), "w")),
      errFile(std::fopen(folder.filePath("err").toLocal8Bit().constData(), "w")),
      printer(std::make_unique<Console>(mask, outFile, errFile)) {}

ConsoleCapture::~ConsoleCapture() {
  // The Console was given both streams, so it goes before they are closed.
  printer.reset();
  std::fclose(outFile);
  std::fclose(errFile);
}

QString ConsoleCapture::out() const {
  return readAll(folder.filePath("out"));
}

QString ConsoleCapture::err() const {
  return readAll(folder.filePath("err"));
}

int ConsoleCapture::countLines(const QString& line) const {
  return static_cast<int>(out().split('\n').count(line));
}

}  // namespace streamhop::test
