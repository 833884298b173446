#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

// What the page headers' back button works with: its tooltip and the tap. A header closes its
// route through a PageHeaderController; a page with unsaved changes hands its own controller,
// which asks first. Derived classes name it `veyrun::HeaderController`: the type registration
// takes a base's name as written.
class HeaderController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a page header's or a page's own controller, made with its page")
  Q_PROPERTY(QString backTip READ backTip CONSTANT)

 public:
  using QObject::QObject;

  // The back button's tooltip, the same on every header.
  [[nodiscard]] static QString backTip();

  // A tap on the header's back button.
  Q_INVOKABLE virtual void back() = 0;
};

}  // namespace veyrun
