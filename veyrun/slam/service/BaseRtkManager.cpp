#include "slam/service/BaseRtkManager.h"

#include <exception>

#include <QLoggingCategory>

#include "utils/SentenceChecksum.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(readerLog, "veyrun.slam.ble.reader")

constexpr QStringView sentenceStart = u"$OV";

}  // namespace

BaseRtkManager::BaseRtkManager(const DecodeManager& decoders) : decoders(decoders) {}

std::vector<std::shared_ptr<const BaseInfo>> BaseRtkManager::onReceivedData(QStringView text) {
  received.append(text);
  std::vector<qsizetype> starts;
  for (qsizetype at = received.indexOf(sentenceStart); at >= 0;
       at = received.indexOf(sentenceStart, at + sentenceStart.size())) {
    starts.push_back(at);
  }
  std::vector<std::shared_ptr<const BaseInfo>> records;
  if (starts.empty()) {
    // Nothing to cut at yet; only the newest text can still become part of a sentence.
    if (received.size() > bufferLimit) received = received.right(bufferLimit);
    return records;
  }
  const QString all = std::exchange(received, QString());
  const QStringView whole(all);
  QStringView last;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : whole.size();
    const QStringView piece = whole.sliced(starts[i], end - starts[i]);
    if (checksumFieldIndex(piece) >= 0 && hasValidChecksum(piece)) {
      if (auto record = dispatch(piece)) records.push_back(std::move(record));
    }
    last = piece;
  }
  keepRest(last);
  return records;
}

void BaseRtkManager::keepRest(QStringView lastPiece) {
  qsizetype lastField = -1;
  for (qsizetype at = checksumFieldIndex(lastPiece); at >= 0;
       at = checksumFieldIndex(lastPiece, at + 1)) {
    lastField = at;
  }
  // After a checksum only what follows it stays; without one the sentence is still arriving.
  const QStringView rest = lastField >= 0 ? lastPiece.sliced(lastField + 3) : lastPiece;
  received = (rest.size() > bufferLimit ? rest.last(bufferLimit) : rest).toString();
}

Command BaseRtkManager::decodeCommand(QStringView sentence) {
  const qsizetype lastStar = sentence.lastIndexOf(u'*');
  const QStringView inner = sentence.isEmpty() ? sentence
                            : lastStar > 0     ? sentence.sliced(1, lastStar - 1)
                                               : sentence.sliced(1);
  QStringList fields;
  for (const QStringView field : inner.split(u',')) fields.append(field.toString());
  if (!fields.isEmpty()) fields.removeFirst();  // the maker word "OV"
  Command command;
  if (!fields.isEmpty()) command.name = fields.takeFirst();
  if (!fields.isEmpty()) command.body = std::move(fields);
  return command;
}

std::shared_ptr<const BaseInfo> BaseRtkManager::dispatch(QStringView sentence) const {
  const Command command = decodeCommand(sentence);
  for (const auto& decoder : decoders.decoders()) {
    Decoder::Outcome outcome = nullptr;
    try {
      outcome = decoder->decode(command);
    } catch (const std::exception& error) {
      // Decoders plugged in later may call libraries that throw; one sentence must not end
      // the link.
      outcome = failure(DecodeErrorCode::malformed, QString::fromLocal8Bit(error.what()));
    }
    if (!outcome) {
      qCDebug(readerLog).noquote()
          << "unsupported info type:" + command.name + ",err:" + outcome.error().detail;
      break;
    }
    if (*outcome) return *outcome;
  }
  qCDebug(readerLog) << "tryDecode:null";
  return nullptr;
}

}  // namespace veyrun
