#pragma once

#include <cstdint>

#include <QLibrary>
#include <QString>
#include <QStringList>

namespace veyrun::testing {

// Steers the viewer test double loaded at `path` (the same instance the binding loads) and
// reads back the calls it recorded.
class FakeViewer {
 public:
  explicit FakeViewer(const QString& path) : library(path) {
    library.load();
    reset = reinterpret_cast<void (*)()>(library.resolve("fakeReset"));
    scriptFn = reinterpret_cast<void (*)(const char*, std::int64_t)>(library.resolve("fakeScript"));
    logFn = reinterpret_cast<int (*)(char*, int)>(library.resolve("fakeCallLog"));
    if (reset) reset();
  }

  [[nodiscard]] bool isLoaded() const { return reset && scriptFn && logFn; }
  void script(const char* key, std::int64_t value) { scriptFn(key, value); }

  // "thread call args" per call, oldest first.
  [[nodiscard]] QStringList calls() const {
    QByteArray buffer(logFn(nullptr, 0) + 1, '\0');
    logFn(buffer.data(), static_cast<int>(buffer.size()));
    return QString::fromUtf8(buffer.constData()).split('\n', Qt::SkipEmptyParts);
  }
  // The calls whose name (second word) is `name`, without the thread.
  [[nodiscard]] QStringList callsOf(const QString& name) const {
    QStringList found;
    for (const QString& line : calls()) {
      const QStringList words = line.split(' ');
      if (words.size() > 1 && words[1] == name) found.append(words.mid(1).join(' '));
    }
    return found;
  }
  // The thread name of each call of `name`.
  [[nodiscard]] QStringList threadsOf(const QString& name) const {
    QStringList found;
    for (const QString& line : calls()) {
      const QStringList words = line.split(' ');
      if (words.size() > 1 && words[1] == name) found.append(words[0]);
    }
    return found;
  }

 private:
  QLibrary library;
  void (*reset)() = nullptr;
  void (*scriptFn)(const char*, std::int64_t) = nullptr;
  int (*logFn)(char*, int) = nullptr;
};

}  // namespace veyrun::testing
