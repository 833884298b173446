// A datagram a scanner relays from its receiver: the cut, its log text and, when ASCII, the
// module's line-by-line decoding into a fix. Checked: the cut starts with "$", holds no byte
// past the last carriage return and is a piece of the datagram; the log text has one
// character per byte; a fix's quality is always set once a GGA line made one.
#include <cstddef>
#include <cstdint>

#include <QDateTime>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/src/rtk/RtkDatagram.h"
#include "slam/src/rtk/RtkModule.h"

using veyrun::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veyrun::fuzz::quietMessages();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto cut = veyrun::rtkCut(bytes);
  if (!cut) return 0;
  check(cut->startsWith('$'));
  check(bytes.contains(*cut));
  check(bytes.indexOf(*cut) + cut->size() == bytes.lastIndexOf('\r'));
  check(veyrun::lenientAscii(*cut).size() == cut->size());
  if (!veyrun::isAscii(*cut)) return 0;
  veyrun::RtkModule module([] { return QDateTime::fromSecsSinceEpoch(0); });
  int changes = 0;
  QObject::connect(&module, &veyrun::RtkModule::gnssChanged, [&changes] { ++changes; });
  module.addRtkData(QString::fromLatin1(*cut));
  check(changes == 0 || module.gnss().quality.has_value());
  check(changes == 0 || module.lastTime().has_value());
  return 0;
}
