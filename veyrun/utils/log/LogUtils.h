#pragma once

#include <concepts>
#include <type_traits>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace veyrun {

// The app's diagnostic log: one line per call in the ring "app" of the module
// log writer. Calls return nothing and never fail: a file-system failure is
// printed to the console and the app goes on. Safe from any thread; lines keep
// call order.
class LogUtils {
 public:
  // message: text, a number, a QVariant (maps and lists as JSON text) or JSON.
  template <class Message>
  static void i(const QString& tag, const QString& operation, const Message& message) {
    printLog(tag, operation, Level::Info, messageText(message));
  }
  template <class Message>
  static void e(const QString& tag, const QString& operation, const Message& message) {
    printLog(tag, operation, Level::Error, messageText(message));
  }

 private:
  enum class Level { Debug = 0, Info = 1, Error = 2 };

  // Queues the line of a LogRecord (letter, tag "::" operation, message) at
  // the current time; the writer's thread writes it.
  static void printLog(const QString& tag, const QString& operation, Level level,
                       const QString& message);

  [[nodiscard]] static QString messageText(const QString& message) { return message; }
  [[nodiscard]] static QString messageText(const char* message) {
    return QString::fromUtf8(message);
  }
  [[nodiscard]] static QString messageText(const QVariant& message);
  [[nodiscard]] static QString messageText(const QJsonValue& message);
  [[nodiscard]] static QString messageText(const QJsonObject& message);
  [[nodiscard]] static QString messageText(const QJsonArray& message);
  [[nodiscard]] static QString messageText(bool message) {
    return message ? QStringLiteral("true") : QStringLiteral("false");
  }
  [[nodiscard]] static QString messageText(double message);
  template <class Number>
  requires std::integral<Number> &&(!std::same_as<Number, bool>) [[nodiscard]] static QString
      messageText(Number message) {
    return QString::number(message);
  }
  template <class Number>
  requires std::floating_point<Number>
  [[nodiscard]] static QString messageText(Number message) {
    return messageText(static_cast<double>(message));
  }
};

}  // namespace veyrun
