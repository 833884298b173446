/*
 * Decodes one constant safety record in the constructor and turns it into the texts and rows that
 * the battery page's QML binds to.
 */
#include "ui/debug/BatteryStateView.h"

#include <QVariantMap>

#include "app/Messages.h"

namespace veyrun {

BatteryStateView::BatteryStateView(QObject* parent)
    : QObject(parent), status(BatterySafeStatus::fromInt(sampleRecord)) {}

QString BatteryStateView::title() const {
  return Messages::text(QStringLiteral("sorvikInfoBattery"), QStringLiteral("Battery"));
}

QString BatteryStateView::subtitle() const {
  return Messages::text(QStringLiteral("sorvikInfoBatterySafety"), QStringLiteral("Safety Status"));
}

// Keeps the order of status.lines(); the flag goes out as a word, so QML tests for "set" rather
// than a bool.
QVariantList BatteryStateView::rows() const {
  QVariantList out;
  for (const BatterySafeLine& line : status.lines()) {
    out.push_back(QVariantMap{
        {QStringLiteral("text"), line.text},
        {QStringLiteral("state"), line.isSet ? QStringLiteral("set") : QStringLiteral("clear")}});
  }
  return out;
}

}  // namespace veyrun
