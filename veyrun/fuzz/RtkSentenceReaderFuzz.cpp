// The receiver protocol's receive path on any stream: the assembly, the decoding of each
// dispatched piece, the decoder registry and the status model. The first byte says how many
// chunk sizes follow (1 to 8); the sizes are used in turn and the rest is the stream, read as
// Latin-1. Checked: the kept text stays within its cap, every dispatched piece carries a
// checksum this harness computes itself, and a stream made only of whole sentences with no
// other "*" decodes the same however it is cut.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "kavo/rtk/core/ReceiveAssembly.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "kavo/rtk/core/status/RtkStatus.h"

namespace {

using veyrun::fuzz::check;

// Knows no operator, so every APN check takes the database's path.
class EmptyApnDatabase final : public kavo::ApnDatabase {
 public:
  QCoro::Task<veyrun::Result<std::optional<QList<kavo::cosa::CosaItem>>, kavo::ApnDatabaseError>>
  getCosaList(QString, QString) override {
    co_return std::nullopt;
  }
};

bool isHex(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The first "*HH" of the piece against the XOR of what lies between the lead and it.
bool ownChecksumHolds(const QString& piece) {
  for (qsizetype i = 1; i + 2 < piece.size(); ++i) {
    if (piece[i] != QLatin1Char('*') || !isHex(piece[i + 1]) || !isHex(piece[i + 2])) continue;
    unsigned sum = 0;
    for (qsizetype k = 1; k < i; ++k) sum ^= piece[k].unicode() & 0xFFu;
    bool ok = false;
    return piece.mid(i + 1, 2).toUInt(&ok, 16) == sum && ok;
  }
  return false;
}

// True when the stream is whole sentences, each ending in its valid "*HH", with no other "*".
bool isWholeSentences(const QString& stream) {
  if (stream.isEmpty()) return false;
  const QStringList pieces = kavo::dataSplit(stream);
  if (pieces.isEmpty() || pieces.join(QString()) != stream) return false;
  for (const auto& piece : pieces) {
    if (piece.count(QLatin1Char('*')) != 1 || piece.size() < 4 ||
        piece[piece.size() - 3] != QLatin1Char('*') || !ownChecksumHolds(piece)) {
      return false;
    }
  }
  return true;
}

QStringList decoded(const QStringList& pieces, kavo::RtkStatus& status) {
  QStringList out;
  for (const auto& piece : pieces) {
    check(ownChecksumHolds(piece));
    kavo::InfoPtr record;
    if (piece.startsWith(QLatin1Char('#'))) {
      const auto message = kavo::decodeToMessage(piece);
      if (!message) continue;
      out.append(message->header.name);
      record = message->info;
    } else if (const auto command = kavo::decodeToCommand(piece)) {
      out.append(kavo::toRtkCmd(*command));
      record = kavo::DecodeManager::instance().tryDecode(*command);
    }
    status.updateStatusFromInfo(record);
  }
  return out;
}

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "fuzz_rtk_sentence_reader";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  application();
  if (size < 2) return 0;
  const std::size_t sizeCount = data[0] % 8 + 1;
  if (size < 1 + sizeCount) return 0;
  std::vector<qsizetype> sizes;
  for (std::size_t i = 0; i < sizeCount; ++i) sizes.push_back(qsizetype(data[1 + i]) + 1);
  const QString stream = QString::fromLatin1(reinterpret_cast<const char*>(data + 1 + sizeCount),
                                             qsizetype(size - 1 - sizeCount));

  EmptyApnDatabase database;
  kavo::RtkStatus status(database);
  kavo::ReceiveAssembly chunked(1024);
  QStringList chunkedPieces;
  qsizetype at = 0;
  for (std::size_t turn = 0; at < stream.size(); ++turn) {
    const qsizetype length = qMin(sizes[turn % sizes.size()], stream.size() - at);
    chunkedPieces += chunked.feed(QStringView(stream).sliced(at, length));
    check(chunked.pending().size() <= chunked.capacity());
    at += length;
  }
  const QStringList chunkedCommands = decoded(chunkedPieces, status);

  if (isWholeSentences(stream) && stream.size() <= 1024) {
    kavo::ReceiveAssembly whole(1024);
    const QStringList wholePieces = whole.feed(stream);
    check(wholePieces == chunkedPieces);
    check(decoded(wholePieces, status) == chunkedCommands);
  }
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  return 0;
}
