#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringView>

#include "slam/service/BaseInfo.h"
#include "slam/service/Command.h"
#include "slam/service/DecodeManager.h"

namespace veyrun {

// Assembles received texts into "$OV" sentences, checks their checksums and offers each valid
// one, as a Command, to the decoders. Text that never brings a sentence is kept only up to
// bufferLimit characters, the newest. UI thread only.
class BaseRtkManager {
 public:
  static constexpr qsizetype bufferLimit = 64 * 1024;

  // `decoders` must outlive the reader.
  explicit BaseRtkManager(const DecodeManager& decoders = DecodeManager::instance());

  // Takes the next received text; returns the records the decoders made of the sentences it
  // completed, in order (none with the app's empty decoder list).
  std::vector<std::shared_ptr<const BaseInfo>> onReceivedData(QStringView text);

  // The text kept for the next call: a sentence still arriving, or what followed the last one.
  [[nodiscard]] QStringView buffer() const { return QStringView(received).sliced(keptFrom); }

  // The command of a "$OV" sentence: the fields between "$" and the last "*", without the
  // maker word; no body when nothing follows the name.
  [[nodiscard]] static Command decodeCommand(QStringView sentence);

 private:
  std::shared_ptr<const BaseInfo> dispatch(QStringView sentence) const;
  void keepRest(qsizetype lastStart, qsizetype firstField);
  void keep(qsizetype from);

  const DecodeManager& decoders;
  // The kept text is `received` from `keptFrom` on; the front before it waits to be dropped.
  QString received;
  qsizetype keptFrom = 0;
  // The kept text begins with a "$OV" whose sentence is still arriving.
  bool startsWithSentence = false;
};

}  // namespace veyrun
