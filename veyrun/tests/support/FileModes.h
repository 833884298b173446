#pragma once

#include <sys/stat.h>

#include <optional>

#include <QFile>
#include <QString>

namespace veyrun::test {

// The permission bits of a path; none when it is missing.
inline std::optional<mode_t> modeOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  return status.st_mode & 07777;
}

// The default mask of a desktop session for as long as it lives, so that files come out as
// the platform makes them unless the code under test narrows them.
class DesktopUmask {
 public:
  DesktopUmask() : previous(::umask(022)) {}
  ~DesktopUmask() { ::umask(previous); }
  DesktopUmask(const DesktopUmask&) = delete;
  DesktopUmask& operator=(const DesktopUmask&) = delete;

 private:
  mode_t previous;
};

}  // namespace veyrun::test
