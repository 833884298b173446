// The header blocks of web mode's requests as they arrive, cut into packets where the input
// says: a request passes only with its sender allowed and its body within the cap, and a
// refusal stays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QHostAddress>

#include "app/module/http/WebRequestHeads.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const streamhop::WebAccessPolicy policy(QHostAddress(QStringLiteral("127.0.0.1")), 8002);
  // The first byte is the packet length.
  const qsizetype packet = qsizetype(data[0]) + 1;
  QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
  // Small caps, so that every refusal is reachable; the real ones are the defaults.
  streamhop::WebRequestHeads heads(policy, {.maxHeaderBytes = 512, .maxBodyBytes = 2048});
  qint64 passed = 0;
  while (!bytes.isEmpty()) {
    const QByteArrayView piece = bytes.first(std::min(packet, bytes.size()));
    bytes = bytes.sliced(piece.size());
    const auto before = heads.verdict();
    heads.feed(piece);
    check(before == streamhop::WebRequestHeads::Verdict::Pass || heads.verdict() == before);
    check(heads.passedRequests() >= passed);
    check(before == streamhop::WebRequestHeads::Verdict::Pass || heads.passedRequests() == passed);
    passed = heads.passedRequests();
    const int status = streamhop::WebRequestHeads::status(heads.verdict());
    check(status == 200 || (status >= 400 && status <= 431));
  }
  return 0;
}
