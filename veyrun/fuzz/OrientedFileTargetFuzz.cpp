// The scanner-reported project path on any bytes. A path it accepts leaves "oriented.txt"
// inside that folder: no segment climbs or stays, none holds a backslash or a control
// character, and the folder is the reported one without its empty segments.
#include <cstddef>
#include <cstdint>

#include <QString>
#include <QStringList>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "ui/slam/control/OrientedFileTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  const QString path =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto target = veyrun::OrientedFileTarget::of(path);
  if (!target) return 0;
  check(target->file == target->folder + QStringLiteral("/oriented.txt"));
  check(target->folder.startsWith(QLatin1Char('/')));
  const QStringList segments = target->folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  check(!segments.isEmpty());
  check(segments == path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
  for (const QString& segment : segments) {
    check(segment != QLatin1String(".") && segment != QLatin1String(".."));
    check(!segment.contains(QLatin1Char('\\')));
    for (const QChar c : segment) check(c.category() != QChar::Other_Control);
  }
  return 0;
}
