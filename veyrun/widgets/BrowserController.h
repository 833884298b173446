#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace veyrun {

class UrlOpener;

// The web page screen: there is no web engine here, so the page shows its
// title and hands the address to the system's browser. Only http and https
// addresses leave the app; anything else (a local file, a script) is refused.
// UI thread only.
class BrowserController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by ControlFactory for its page")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString url READ url CONSTANT)
  Q_PROPERTY(bool canOpen READ canOpen CONSTANT)
  Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY openedChanged)

 public:
  // `opener` outlives the controller.
  BrowserController(UrlOpener& opener, QString url, QString title, QObject* parent = nullptr);

  [[nodiscard]] QString title() const { return pageTitle; }
  [[nodiscard]] QString url() const { return address; }
  [[nodiscard]] bool canOpen() const;
  [[nodiscard]] bool opened() const { return state == Outcome::opened; }
  [[nodiscard]] bool failed() const { return state == Outcome::failed; }

  // Hands the address to the browser; a refused or unhandled address is logged
  // and shows as failed.
  Q_INVOKABLE void open();

 Q_SIGNALS:
  void openedChanged();

 private:
  enum class Outcome { none, opened, failed };

  UrlOpener& opener;
  QString address;
  QString pageTitle;
  Outcome state = Outcome::none;
};

}  // namespace veyrun
