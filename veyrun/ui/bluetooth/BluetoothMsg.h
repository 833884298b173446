#pragma once

#include <QString>
#include <QStringList>

namespace veyrun {

// A line's kind sets its colour: active green, normal black at 54 %, error red.
enum class BluetoothMsgType { active, normal, error };

// One line of a Bluetooth debug page's message box.
struct BluetoothMsg {
  QString text;
  BluetoothMsgType type = BluetoothMsgType::normal;
};

// The kind of a line the device sent: error codes first, then the receiver's own sentences
// unless they are the link's progress texts.
[[nodiscard]] BluetoothMsgType receivedType(const QString& text);
// The kind of a line the app wrote.
[[nodiscard]] BluetoothMsgType sentType(const QString& text);

// Which received lines a message box shows: with include prefixes only the lines that start
// with one of them; otherwise those that contain none of the exclude texts.
class MessageFilter {
 public:
  [[nodiscard]] bool passes(const QString& text) const;

  // The switches of the debug pages.
  void setGgaOnly(bool on);
  void setHideGgaAndSatellites(bool on);
  void setHideErrorCodes(bool on);

  [[nodiscard]] const QStringList& includes() const { return includePrefixes; }
  [[nodiscard]] const QStringList& excludes() const { return excludeTexts; }

 private:
  QStringList includePrefixes;
  QStringList excludeTexts;
};

}  // namespace veyrun
