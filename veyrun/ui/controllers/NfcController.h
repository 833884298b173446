#pragma once

#include <QObject>
#include <QString>

namespace veyrun {

// The NFC texts read on the add-device page. Nothing on this desktop reads NFC tags, so it
// keeps its first state; the device home registers it.
class NfcController : public QObject {
  Q_OBJECT
  Q_PROPERTY(int count READ count CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)

 public:
  static constexpr const char* registryName = "NfcController";

  using QObject::QObject;

  [[nodiscard]] int count() const { return readCount; }
  [[nodiscard]] QString text() const { return lastText; }

 private:
  int readCount = 0;
  QString lastText;
};

}  // namespace veyrun
