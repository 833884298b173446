// A scanner's DNS-SD TXT entries ("key=value" per input line) and any address text: only
// address literals come out, in their bare form, each once, so an announcement never makes the
// app look a name up.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSet>

#include "FuzzCheck.h"
#include "slam/service/SlamAddress.h"
#include "slam/service/SlamServiceTxt.h"

namespace {

using veyrun::fuzz::check;

// A bare address text: a literal whose own form reads back as itself.
void checkBare(const QString& address) {
  check(!QHostAddress(address).isNull());
  check(veyrun::SlamAddress::parse(address) == address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList addresses = veyrun::SlamServiceTxt::candidateAddresses(input.split('\n'));
  QSet<QString> seen;
  for (const QString& address : addresses) {
    checkBare(address);
    check(!seen.contains(address));
    seen.insert(address);
  }
  if (const auto parsed = veyrun::SlamAddress::parse(QString::fromUtf8(input))) checkBare(*parsed);
  return 0;
}
