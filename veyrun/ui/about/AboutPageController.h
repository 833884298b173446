#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/Global.h"

namespace veyrun {

// The about page's state: the installed package's version and build number,
// taken once when the page is made.
class AboutPageController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DesktopPages for each about page")
  Q_PROPERTY(QString version READ version CONSTANT)
  Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)

 public:
  explicit AboutPageController(PackageInfo package, QObject* parent = nullptr);

  [[nodiscard]] QString version() const { return package.version; }
  [[nodiscard]] QString buildNumber() const { return package.buildNumber; }

 private:
  const PackageInfo package;
};

}  // namespace veyrun
