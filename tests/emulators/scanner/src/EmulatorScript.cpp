#include "EmulatorScript.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace veyrun::emulator {

EmulatorScript::EmulatorScript(ScannerEmulator& emulator, QObject* parent)
    : QObject(parent), emulator(emulator) {}

bool EmulatorScript::loadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failure = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (!doc.isObject()) {
    failure = QStringLiteral("%1 is not a JSON object: %2").arg(path, error.errorString());
    return false;
  }
  return load(doc.object());
}

bool EmulatorScript::load(const QJsonObject& script) {
  if (!emulator.script().load(script.value("replies").toObject())) {
    failure = QStringLiteral("a reply entry is unreadable");
    return false;
  }
  const QString upgrade = script.value("upgrade").toString("accept");
  if (upgrade == "refuse") emulator.rpc().setUpgradeMode(RpcService::UpgradeMode::refuse);
  if (upgrade == "delay") emulator.rpc().setUpgradeMode(RpcService::UpgradeMode::delay);
  if (upgrade == "closeAfterOpen") {
    emulator.rpc().setUpgradeMode(RpcService::UpgradeMode::closeAfterOpen);
  }
  for (const QJsonValue& entry : script.value("notifications").toArray()) {
    const QJsonObject cue = entry.toObject();
    const auto send = [this, cue] {
      if (cue.contains("text")) {
        emulator.rpc().sendText(cue.value("text").toString());
      } else {
        emulator.rpc().notify(cue.value("method").toString(), cue.value("params").toObject());
      }
    };
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, send);
    if (cue.contains("everyMs")) {
      timer->start(cue.value("everyMs").toInt(1000));
    } else {
      timer->setSingleShot(true);
      timer->start(cue.value("afterMs").toInt(0));
    }
  }
  return true;
}

}  // namespace veyrun::emulator
