#include "slam/service/BaseRtkManager.h"

#include <algorithm>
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
  // The kept text holds no whole "$OV" but at its front and, while a sentence is arriving, no
  // whole checksum field: only the last two kept characters can begin a new one, so a slow
  // trickle costs what arrives, not what is kept.
  const qsizetype resumeAt = std::max(keptFrom, received.size() - (sentenceStart.size() - 1));
  received.append(text);
  const QStringView all(received);
  std::vector<qsizetype> starts;
  if (startsWithSentence) starts.push_back(keptFrom);
  for (qsizetype at =
           all.indexOf(sentenceStart, std::max(resumeAt, keptFrom + (startsWithSentence ? 1 : 0)));
       at >= 0; at = all.indexOf(sentenceStart, at + sentenceStart.size())) {
    starts.push_back(at);
  }
  std::vector<std::shared_ptr<const BaseInfo>> records;
  if (starts.empty()) {
    // Nothing to cut at yet; only the newest text can still become part of a sentence.
    keep(keptFrom);
    return records;
  }
  qsizetype lastFirstField = -1;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : all.size();
    const QStringView piece = all.sliced(starts[i], end - starts[i]);
    const qsizetype searchFrom = starts[i] == keptFrom && startsWithSentence
                                     ? std::max<qsizetype>(0, resumeAt - keptFrom)
                                     : 0;
    const qsizetype firstField = checksumFieldIndex(piece, searchFrom);
    if (firstField >= 0 && hasValidChecksum(piece)) {
      if (auto record = dispatch(piece)) records.push_back(std::move(record));
    }
    lastFirstField = firstField;
  }
  keepRest(starts.back(), lastFirstField);
  return records;
}

void BaseRtkManager::keepRest(qsizetype lastStart, qsizetype firstField) {
  const QStringView lastPiece = QStringView(received).sliced(lastStart);
  qsizetype lastField = -1;
  for (qsizetype at = firstField; at >= 0; at = checksumFieldIndex(lastPiece, at + 1)) {
    lastField = at;
  }
  // After a checksum only what follows it stays; without one the sentence is still arriving.
  startsWithSentence = lastField < 0;
  keep(lastField >= 0 ? lastStart + lastField + 3 : lastStart);
}

void BaseRtkManager::keep(qsizetype from) {
  keptFrom = std::max(from, received.size() - bufferLimit);
  if (keptFrom != from) startsWithSentence = false;
  // The storage is cut only once the dropped front outgrows the limit, so dropping costs
  // no more than receiving.
  if (keptFrom > bufferLimit) {
    received.remove(0, keptFrom);
    keptFrom = 0;
  }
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
