#pragma once

#include <functional>

#include <QByteArrayView>
#include <QString>

namespace veyrun {

// A diagnostic file of raw live data, created on the first append. A file that cannot be
// written is logged once and the data path goes on. UI thread only.
class RawDataFile {
 public:
  // pathForNew: the file to use when the first append comes (its name usually holds the
  // time). truncate: empty a file of that name first instead of appending to it.
  RawDataFile(std::function<QString()> pathForNew, bool truncate);

  // Appends `bytes` and two newline characters; false when nothing could be written.
  bool append(QByteArrayView bytes);
  // The next append starts a new file.
  void forget();

  // The file in use; empty before the first append.
  [[nodiscard]] const QString& path() const { return current; }

 private:
  std::function<QString()> pathForNew;
  bool truncate;
  QString current;
  bool failureLogged = false;
};

}  // namespace veyrun
