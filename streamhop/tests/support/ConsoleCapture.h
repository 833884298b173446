#pragma once

#include <cstdio>
#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "tool/logger/Console.h"
#include "tool/logger/SecretMask.h"

namespace streamhop::test {

// A Console whose two streams go to files in a temporary folder, read back as text.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  [[nodiscard]] Console& console() { return *printer; }
  [[nodiscard]] QString out() const;
  [[nodiscard]] QString err() const;
  // How many lines of standard output equal line.
  [[nodiscard]] int countLines(const QString& line) const;

  std::shared_ptr<SecretMask> mask = std::make_shared<SecretMask>();

 private:
  QTemporaryDir folder;
  std::FILE* outFile = nullptr;
  std::FILE* errFile = nullptr;
  std::unique_ptr<Console> printer;
};

}  // namespace streamhop::test
