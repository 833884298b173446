#pragma once

#include <QDateTime>
#include <QString>

namespace veyrun {

// "error.txt" in the folder "log" beside the executable: only ever appended to,
// each write synchronous, so a record is on disk before the next event runs.
class ErrorFile {
 public:
  // The tag of every uncaught-error record.
  static inline const QString uncaughtTag = QStringLiteral("UncaughtError");

  explicit ErrorFile(const QString& executableDir);

  [[nodiscard]] const QString& folder() const { return logFolder; }
  [[nodiscard]] QString path() const;
  // Creates the folder with its parents; false when it cannot be made.
  [[nodiscard]] bool ensureFolder() const;
  // Appends the text and a line feed; false when the file cannot be written.
  bool appendLine(const QString& text) const;
  // Appends one uncaught-error record (secrets redacted).
  bool appendRecord(const QString& errorText,
                    const QDateTime& time = QDateTime::currentDateTime()) const;

  // The start line: "Running on " and the platform's name.
  [[nodiscard]] static QString startLine();

 private:
  QString logFolder;
};

}  // namespace veyrun
