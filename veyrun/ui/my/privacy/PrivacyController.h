#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

namespace veyrun {

class Navigator;

// The privacy page's four documents; a tap opens one on the web page screen under the row's
// label. Made per page. UI thread only.
class PrivacyController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList labels READ labels CONSTANT)

 public:
  explicit PrivacyController(Navigator& navigator, QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QStringList labels() const;
  // The document's address for the running edition and language.
  [[nodiscard]] static QString addressOf(int row);
  Q_INVOKABLE void open(int row);

 private:
  Navigator& navigator;
};

}  // namespace veyrun
