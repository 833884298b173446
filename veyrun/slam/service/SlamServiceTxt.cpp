#include "slam/service/SlamServiceTxt.h"

#include <algorithm>

#include "slam/service/SlamAddress.h"

namespace veyrun {
namespace {

const QByteArray ipsKey = QByteArrayLiteral("ips");

bool isAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

QStringList SlamServiceTxt::candidateAddresses(const QList<QByteArray>& txt) {
  QStringList addresses;
  for (const QByteArray& entry : txt) {
    const qsizetype equals = entry.indexOf('=');
    if (equals < 0) continue;
    // DNS-SD keys compare without regard to case.
    if (entry.left(equals).compare(ipsKey, Qt::CaseInsensitive) != 0) continue;
    for (const QByteArray& piece : entry.mid(equals + 1).split(',')) {
      if (!isAscii(piece)) continue;
      const auto address = SlamAddress::parse(QString::fromLatin1(piece.trimmed()));
      if (address && !addresses.contains(*address)) addresses.append(*address);
    }
    break;  // the first "ips" entry counts, as DNS-SD reads repeated keys
  }
  return addresses;
}

}  // namespace veyrun
