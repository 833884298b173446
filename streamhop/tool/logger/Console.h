#pragma once

#include <cstdio>
#include <memory>
#include <mutex>

#include <QString>
#include <QStringList>

#include "tool/logger/SecretMask.h"

namespace streamhop {

// The relay's plain progress lines on standard output and its error lines on standard
// error; every text passes the secret mask first. Thread-safe.
class Console {
 public:
  explicit Console(std::shared_ptr<const SecretMask> mask, std::FILE* out = stdout,
                   std::FILE* err = stderr);

  // One line of the parts joined by one space.
  void print(const QStringList& parts);
  // One line that by construction holds no secret and must reach its reader whole (the
  // data port line the app parses): it skips the mask, which a short code could cut into.
  void printUnmasked(const QString& line);
  // One line on the error stream behind the date-and-time prefix "2024/03/05 14:07:09 ".
  void printError(const QString& text);
  // Text written as it stands (the option list).
  void writeError(const QString& text);

 private:
  void write(std::FILE* stream, const QString& text);
  void writeBytes(std::FILE* stream, const QByteArray& bytes);

  std::shared_ptr<const SecretMask> mask;
  std::FILE* out;
  std::FILE* err;
  std::mutex mutex;
};

}  // namespace streamhop
