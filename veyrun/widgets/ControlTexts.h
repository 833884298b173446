#pragma once

#include <QObject>
#include <QString>

#include "widgets/EngineProvided.h"

namespace veyrun {

// The few catalogue texts the shared controls show themselves (button labels
// and tooltips). Read at every access; refresh() tells QML once the catalogue
// of a new language is in. UI thread only.
class ControlTexts : public QObject, public EngineProvided<ControlTexts> {
  Q_OBJECT
  Q_PROPERTY(QString cancel READ cancel NOTIFY changed)
  Q_PROPERTY(QString confirm READ confirm NOTIFY changed)
  Q_PROPERTY(QString back READ back NOTIFY changed)
  Q_PROPERTY(QString settingsPage READ settingsPage NOTIFY changed)

 public:
  explicit ControlTexts(QObject* parent = nullptr);

  [[nodiscard]] static QString cancel();
  [[nodiscard]] static QString confirm();
  [[nodiscard]] static QString back();
  [[nodiscard]] static QString settingsPage();

  void refresh();

 Q_SIGNALS:
  void changed();
};

}  // namespace veyrun
