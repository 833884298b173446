#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "kavo/rtk/core/GpsState.h"
#include "utils/Observable.h"

namespace kavo {

class ReceiverStreams;
class RtkStatus;

// What the floating status window reads of the current receiver: the fix quality, the
// satellites in use and the receiver's error state, as texts ("--" until known). Read-only.
// UI thread only; the streams must outlive the controller.
class KavoStatusController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the floating status window")
  Q_PROPERTY(QString qualityText READ qualityText NOTIFY changed)
  Q_PROPERTY(QString satellitesText READ satellitesText NOTIFY changed)
  // The first error code of the last error report; "--" without one or when it is 0.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  explicit KavoStatusController(ReceiverStreams& receivers, QObject* parent = nullptr);
  ~KavoStatusController() override;

  [[nodiscard]] QString qualityText() const;
  [[nodiscard]] QString satellitesText() const;
  [[nodiscard]] QString errorText() const;

 Q_SIGNALS:
  void changed();

 private:
  struct State {
    std::optional<GpsState> quality;
    std::optional<int> sats;
    std::optional<qulonglong> errorCode;
    bool operator==(const State&) const = default;
  };
  void onStatus(const RtkStatus& status);

  State state;
  veyrun::Subscription subscription;
};

}  // namespace kavo
