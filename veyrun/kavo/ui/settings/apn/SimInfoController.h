#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include "utils/OwnedTask.h"

namespace kavo {

class KavoRepository;

// Reads the modem's IMEI and the SIM's IMSI once, one after the other, then asks for the APN
// (its reply updates the receiver status). A value the receiver does not give stays none
// and shows as "--". Registered by the APN form for the form's life. UI thread only.
class SimInfoController final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the APN page's controller")
  Q_PROPERTY(QString imeiText READ imeiText NOTIFY changed)
  Q_PROPERTY(QString imsiText READ imsiText NOTIFY changed)

 public:
  // The registry name the APN form registers it under.
  static constexpr char registryName[] = "SimInfoController";

  explicit SimInfoController(KavoRepository& receivers, QObject* parent = nullptr);
  ~SimInfoController() override;

  // Starts the reads without waiting for them.
  Q_INVOKABLE void onInit();
  Q_INVOKABLE void onReady() {}
  // Reads still running end without effect.
  Q_INVOKABLE void onClose();

  [[nodiscard]] const std::optional<QString>& imei() const { return imeiValue; }
  [[nodiscard]] const std::optional<QString>& imsi() const { return imsiValue; }
  [[nodiscard]] QString imeiText() const { return shown(imeiValue); }
  [[nodiscard]] QString imsiText() const { return shown(imsiValue); }

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] static QString shown(const std::optional<QString>& value);
  veyrun::OwnedTask<> getSimInfo();

  KavoRepository& receivers;
  std::optional<QString> imeiValue;
  std::optional<QString> imsiValue;
  std::shared_ptr<bool> open = std::make_shared<bool>(true);
};

}  // namespace kavo
