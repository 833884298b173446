/*
 * Records log messages for tests by swapping Qt's message handler for the object's lifetime;
 * messages of other categories still go to the handler that was there before.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace veyrun::test {

// Collects the messages of one logging category while alive. One at a time per process:
// Qt's message handler is process-wide.
class LogCapture {
 public:
  explicit LogCapture(QString category) {
    // The object and its category are in place before the handler is installed, so the first
    // message already finds them.
    current() = this;
    categoryName = std::move(category);
    previous = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const QStringList& lines() const { return captured; }

 private:
  // Qt's handler is a plain function without a context argument, so it finds the live capture
  // through this static pointer.
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogCapture* capture = current();
    if (capture && capture->categoryName == QLatin1String(context.category)) {
      capture->captured.append(message);
    } else if (capture && capture->previous) {
      capture->previous(type, context, message);
    }
  }

  QString categoryName;
  QStringList captured;
  QtMessageHandler previous = nullptr;
};

}  // namespace veyrun::test
