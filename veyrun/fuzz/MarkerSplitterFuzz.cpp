// The TCP data ports' marker splitter after a damaged stretch of any bytes (arriving in the
// chunks the input says, with drops of the connection), followed by well-formed payloads of
// the port's kind. Every payload given has its kind's shape and holds no marker, the
// pending bytes never pass the cap, and every well-formed payload after the damage comes out,
// in order, as the last ones given.
//
// Input: a kind byte, a chunk-size byte for the well-formed part, a 16-bit damage length,
// the damage (as ChunkedInput reads it), then the seeds of the well-formed payloads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>

#include "ChunkedInput.h"
#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/src/protocol/MarkerSplitter.h"
#include "slam/src/protocol/PayloadShape.h"

namespace {

using veyrun::MarkerSplitter;
using veyrun::SlamDataType;
using veyrun::fuzz::check;

// The cap is small, so an oversized payload is reached from short inputs.
constexpr qsizetype cap = 1024;
constexpr int maxPayloads = 12;
constexpr int maxUnits = 8;  // points or records per payload
constexpr qsizetype largestPayload = 70 + 16 * maxUnits;

constexpr std::array kinds{SlamDataType::pose, SlamDataType::pointCloud, SlamDataType::frameData};

// Reads the seed bytes; zeros past their end.
class Seeds {
 public:
  explicit Seeds(QByteArrayView bytes) : rest(bytes) {}
  [[nodiscard]] bool atEnd() const { return rest.isEmpty(); }
  char next() {
    if (rest.isEmpty()) return 0;
    const char byte = rest.front();
    rest = rest.sliced(1);
    return byte;
  }
  QByteArray take(qsizetype count) {
    QByteArray bytes(count, '\0');
    for (char& byte : bytes) byte = next();
    // A well-formed payload holds no marker, nor half of one that its envelope completes.
    bytes.replace('#', '$');
    return bytes;
  }

 private:
  QByteArrayView rest;
};

void appendLittleEndian32(QByteArray& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray wellFormed(SlamDataType kind, Seeds& seeds) {
  const int units = static_cast<std::uint8_t>(seeds.next()) % maxUnits + 1;
  switch (kind) {
    case SlamDataType::pointCloud:
      return seeds.take(16 + 12 * units);
    case SlamDataType::frameData: {
      // The header's unread bytes stay zero, as a scanner's do.
      QByteArray frame = seeds.take(54) + QByteArray(12, '\0');
      appendLittleEndian32(frame, std::uint32_t(16 * units));
      return frame + seeds.take(16 * units);
    }
    default:
      return seeds.take(40 * units);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  if (size < 4) return 0;
  const SlamDataType kind = kinds[data[0] % kinds.size()];
  const qsizetype chunkSize = data[1] + 1;
  const auto damageBytes = std::min<std::size_t>(data[2] | (data[3] << 8), size - 4);
  MarkerSplitter splitter(kind, QStringLiteral("fuzz"), cap);
  qint64 dropped = 0;
  std::vector<QByteArray> given;
  const auto take = [&](std::vector<QByteArray> payloads) {
    for (QByteArray& payload : payloads) {
      check(!payload.contains(MarkerSplitter::marker()));
      check(veyrun::hasPayloadShape(kind, payload));
      given.push_back(std::move(payload));
    }
    check(splitter.bufferedBytes() <= cap);
    check(splitter.droppedBytes() >= dropped);
    dropped = splitter.droppedBytes();
  };

  veyrun::fuzz::ChunkedInput damage(data + 4, damageBytes);
  while (const auto step = damage.next()) {
    if (step->clear) {
      splitter.clear();
      check(splitter.bufferedBytes() == 0);
    } else {
      take(splitter.feed(step->bytes));
    }
  }
  // What the damage left pending must leave room for a whole payload below the cap.
  const bool roomForAPayload =
      splitter.bufferedBytes() + largestPayload + 2 * MarkerSplitter::marker().size() <= cap;

  Seeds seeds(QByteArrayView(data + 4 + damageBytes, qsizetype(size - 4 - damageBytes)));
  std::vector<QByteArray> sent;
  QByteArray stream;
  while (!seeds.atEnd() && sent.size() < maxPayloads) {
    sent.push_back(wellFormed(kind, seeds));
    stream += MarkerSplitter::marker().toByteArray() + sent.back() +
              MarkerSplitter::marker().toByteArray();
  }
  const std::size_t givenBefore = given.size();
  for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
    take(splitter.feed(QByteArrayView(stream).sliced(at, std::min(chunkSize, stream.size() - at))));
  }
  if (roomForAPayload) {
    check(given.size() >= givenBefore + sent.size());
    check(std::equal(sent.begin(), sent.end(), given.end() - qsizetype(sent.size())));
  }
  return 0;
}
