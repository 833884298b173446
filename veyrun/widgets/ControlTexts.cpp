/*
 * Asks Messages for the text at each call and stores none.
 */
#include "widgets/ControlTexts.h"

#include "app/Messages.h"

namespace veyrun {

ControlTexts::ControlTexts(QObject* parent) : QObject(parent) {}

QString ControlTexts::cancel() {
  return Messages::text(QStringLiteral("cancel"), QStringLiteral("Cancel"));
}

QString ControlTexts::confirm() {
  return Messages::text(QStringLiteral("confirm"), QStringLiteral("Confirm"));
}

QString ControlTexts::back() {
  return Messages::text(QStringLiteral("back"), QStringLiteral("Back"));
}

QString ControlTexts::settingsPage() {
  return Messages::text(QStringLiteral("settingsPage"), QStringLiteral("Settings"));
}

// Call it only after the new catalogue is loaded: QML reads the texts again on this signal and
// would otherwise fetch the old ones.
void ControlTexts::refresh() {
  Q_EMIT changed();
}

}  // namespace veyrun
