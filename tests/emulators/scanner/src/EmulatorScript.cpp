/*
 * Turns a JSON script into calls on the emulator. load() hands over the replies, sets the upgrade
 * mode, then makes one timer for each notification and data cue; the sending happens later, when
 * these timers fire from the event loop. Each part takes effect as it is read, so a false result
 * does not undo the parts before it.
 */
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
  // A syntax error yields a null document, so this one test catches both broken JSON and a top
  // level that is not an object.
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
  // "accept", the default, matches none of the tests below and leaves the service's mode as it is;
  // so does an unknown word.
  const QString upgrade = script.value("upgrade").toString("accept");
  if (upgrade == "refuse") emulator.rpc().setUpgradeMode(RpcService::UpgradeMode::refuse);
  if (upgrade == "delay") emulator.rpc().setUpgradeMode(RpcService::UpgradeMode::delay);
  if (upgrade == "closeAfterOpen") {
    emulator.rpc().setUpgradeMode(RpcService::UpgradeMode::closeAfterOpen);
  }
  for (const QJsonValue& entry : script.value("notifications").toArray()) {
    const QJsonObject cue = entry.toObject();
    // The cue is captured by value because the timer fires after this loop has ended. If a cue has
    // both "text" and "method", the text is sent.
    startCue(cue, [this, cue] {
      if (cue.contains("text")) {
        emulator.rpc().sendText(cue.value("text").toString());
      } else {
        emulator.rpc().notify(cue.value("method").toString(), cue.value("params").toObject());
      }
    });
  }
  return loadData(script.value("data").toArray());
}

bool EmulatorScript::loadData(const QJsonArray& cues) {
  for (const QJsonValue& entry : cues) {
    const QJsonObject cue = entry.toObject();
    const std::optional<DataPort> port = dataPortFromText(cue.value("port").toString());
    if (!port) {
      failure = QStringLiteral("unknown data port: %1").arg(cue.value("port").toString());
      return false;
    }
    QList<QByteArray> payloads;
    for (const QJsonValue& payload : cue.value("payloads").toArray()) {
      payloads.append(QByteArray::fromBase64(payload.toString().toLatin1()));
    }
    DataDelivery delivery;
    delivery.garbage = QByteArray::fromBase64(cue.value("garbage").toString().toLatin1());
    delivery.chunkSize = cue.value("chunkSize").toInt(0);
    delivery.gap = std::chrono::milliseconds(cue.value("gapMs").toInt(0));
    // The payloads are decoded once and kept in the callback, so a repeating cue sends the same
    // bytes each time.
    startCue(cue, [this, which = *port, payloads, delivery] {
      emulator.dataPorts().sendPayloads(which, payloads, delivery);
    });
  }
  return true;
}

// "everyMs" wins over "afterMs", and its first firing comes after one full interval: 500 fires at
// 500, 1000 and so on. With neither key the cue fires once, as soon as the event loop runs. The
// timers are children of the script and end with it.
void EmulatorScript::startCue(const QJsonObject& cue, std::function<void()> send) {
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, std::move(send));
  if (cue.contains("everyMs")) {
    timer->start(cue.value("everyMs").toInt(1000));
  } else {
    timer->setSingleShot(true);
    timer->start(cue.value("afterMs").toInt(0));
  }
}

}  // namespace veyrun::emulator
