/*
 * Drives a stream test from a typed address to the data hub. The constructor builds a sample
 * scanner and wires the client's payloads to the hub, whose loss-rate events come back as the
 * received count. Connecting parses the address, points the sample and the client at it, and
 * reports through a snack kept in the same state as the address.
 */
#include "ui/debug/SlamTcpPageController.h"

#include "slam/controllers/SlamDevice.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/service/SlamAddress.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"

namespace veyrun {
namespace {

// A placeholder: the sample scanner is never joined, stored, sent or logged.
constexpr const char* samplePassword = "password";

}  // namespace

SlamTcpPageController::SlamTcpPageController(SlamTcpPageDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  BaseSlamDevice record;
  record.ssid = QString::fromLatin1(sampleSsid);
  record.name = record.ssid;
  record.sn = QString::fromLatin1(sampleSerial);
  record.password = QString::fromLatin1(samplePassword);
  // The deps parameter was moved from in the initializer list, so the body must go through
  // this->deps. The sample may be null, hence the checks before each use.
  sample = this->deps.makeDevice(record);
  if (sample && this->deps.registerWorkController) {
    workController = this->deps.registerWorkController(sample);
  }
  SlamDataHelper& hub = this->deps.hub;
  // Captures the hub rather than the page, and stays set on the client until the destructor clears
  // it.
  this->deps.client.setPayloadCallback([&hub](SlamDataType type, const QByteArray& payload) {
    hub.onReceivedTcpData(type, payload);
  });
  counting = hub.lossRateEvent([this](const LossRateEvent& event) {
    if (event.total == received) return;
    received = event.total;
    emit receivedChanged();
  });
}

SlamTcpPageController::~SlamTcpPageController() {
  // Goes before the client is torn down and before the sample it was registered for.
  workController.reset();
  deps.client.setPayloadCallback({});
  deps.client.disconnect();
}

void SlamTcpPageController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void SlamTcpPageController::setAddress(const QString& text) {
  State next = state;
  next.typed = text;
  setState(std::move(next));
}

QString SlamTcpPageController::receivedText() const {
  return QStringLiteral("data ") + QString::number(received);
}

void SlamTcpPageController::connectTyped() {
  // Only an address never set is nullopt; one typed and then erased is an empty string and goes on
  // to the parser.
  if (!state.typed) {
    showSnack(Snack{
        .error = true, .title = QStringLiteral("错误"), .message = QStringLiteral("请输入IP地址")});
    return;
  }
  const std::optional<QString> host = SlamAddress::parse(*state.typed);
  if (!host) {
    showSnack(Snack{.error = true,
                    .title = QStringLiteral("错误"),
                    .message = QStringLiteral("请输入正确IP地址")});
    return;
  }
  connectTo(*host);
}

void SlamTcpPageController::connectTo(const QString& host) {
  if (sample) sample->setIp(host);
  // A second connect drops the old connections first.
  deps.client.disconnect();
  deps.client.connect(host);
  // Announces the attempt only; no result of the connect is read here.
  showSnack(Snack{.error = false,
                  .title = QStringLiteral("连接"),
                  .message = QStringLiteral("尝试连接") + host});
}

void SlamTcpPageController::showSnack(std::optional<Snack> snack) {
  // Starts from the current state so the typed address survives a change of snack.
  State next = state;
  next.snack = std::move(snack);
  setState(std::move(next));
}

void SlamTcpPageController::hideSnack() {
  showSnack(std::nullopt);
}

}  // namespace veyrun
