// The request framing of the live-data servers on any bytes: cut into packets where the
// input says, with small limits so every refusal is reachable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>

#include "slam/helper/HttpRequestFraming.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is the packet length; the second picks feeding or skipping body bytes.
  const qsizetype packet = qsizetype(data[0]) + 1;
  const bool skipBodies = size > 1 && (data[1] & 1) != 0;
  QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
  veyrun::HttpRequestFraming framing({.maxHeaderBytes = 256, .maxBodyBytes = 1024});
  qint64 completed = 0;
  while (!bytes.isEmpty()) {
    QByteArrayView piece = bytes.first(std::min(packet, bytes.size()));
    bytes = bytes.sliced(piece.size());
    const auto before = framing.verdict();
    if (skipBodies) {
      const qint64 opaque = std::min<qint64>(framing.opaqueBytes(), piece.size());
      framing.skip(opaque);
      piece = piece.sliced(qsizetype(opaque));
    }
    framing.feed(piece);
    // A refusal stays; requests are never uncounted; nothing is opaque after a refusal.
    check(before == veyrun::HttpRequestFraming::Verdict::Pass || framing.verdict() == before);
    check(framing.completedRequests() >= completed);
    check(framing.verdict() == veyrun::HttpRequestFraming::Verdict::Pass ||
          framing.opaqueBytes() == 0);
    check(framing.opaqueBytes() >= 0);
    // What a request announced is what the servers' budget holds for it: never more than a
    // body may be, and nothing while no body is under way.
    if (framing.verdict() == veyrun::HttpRequestFraming::Verdict::Pass) {
      check(framing.announcedBodyBytes() >= 0 && framing.announcedBodyBytes() <= 1024);
      check(framing.stage() == veyrun::HttpRequestFraming::Stage::Body ||
            framing.announcedBodyBytes() == 0);
    }
    completed = framing.completedRequests();
  }
  return 0;
}
