// The WebDAV listing parser on any PROPFIND answer: entries or a parse error, and every entry
// a plausible name inside the listed folder, with a size in digits and a date, so no listing
// can point a download outside the folder.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "common/webdav/MultistatusParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  const QString folder = QStringLiteral("/project/P001/");
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto entries = veyrun::MultistatusParser::parse(body, folder);
  if (!entries) {
    check(entries.error().code.kind == veyrun::DavErrorKind::parse);
    return 0;
  }
  for (const veyrun::FileInfo& entry : *entries) {
    check(entry.path.startsWith(folder));
    const QString name = entry.name();
    check(!name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral(".."));
    check(!name.contains('/'));
    check(entry.path == folder + name + (entry.isDirectory() ? QStringLiteral("/") : QString()));
    bool digits = false;
    check(entry.size.toLongLong(&digits) >= 0 && digits);
    check(entry.creationTime.isValid());
    (void)entry.toString();
  }
  return 0;
}
