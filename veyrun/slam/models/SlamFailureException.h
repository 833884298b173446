#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

namespace veyrun {

// A scanner request that got no reply or a failure code; the request path retries on it.
class SlamFailureException : public std::exception {
 public:
  explicit SlamFailureException(QString message) : text(std::move(message)), utf8(text.toUtf8()) {}

  [[nodiscard]] const QString& message() const { return text; }
  [[nodiscard]] const char* what() const noexcept override { return utf8.constData(); }

 private:
  QString text{};
  QByteArray utf8;
};

}  // namespace veyrun
