#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include "slam/models/BatterySafeStatus.h"

namespace veyrun {

// The battery page's view model: the second-generation battery view over one fixed safety
// record, whatever scanner is current, to check the look of that view.
class BatteryStateView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the battery page")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(bool isClosed READ isClosed CONSTANT)

 public:
  // Bits 0x4, 0x8, 0x10 and 0x100 of the ten tested ones are set.
  static constexpr qint64 sampleRecord = 10204;

  explicit BatteryStateView(QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
  // Maps of "text" and "state" ("set" or "clear").
  [[nodiscard]] QVariantList rows() const;
  [[nodiscard]] bool isClosed() const { return false; }
  // The page stays; its back button leaves it.
  Q_INVOKABLE void close() {}

 private:
  BatterySafeStatus status;
};

}  // namespace veyrun
