/*
 * Hands the current scanner's live payloads to an MQTT client that is rebuilt when the scanner
 * changes. readDevice() renews the device and its topics together, and replaceTool() builds the
 * client from both, so it has to run second. Before init() there is no client, and publishData()
 * drops what it is given.
 */
#include "slam/helper/PushClient.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "app/Global.h"
#include "slam/helper/MqttTool.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcPush, "veyrun.live.mqtt")

// The settings page's switch, which holds for every publisher of the process.
bool publishingOn = false;

Result<PreviewTopics, PreviewTopicError> topicsOf(const PushDevice& device) {
  return PreviewTopics::of(
      slamDeviceTypeName(device.type),
      device.sn.isEmpty() ? QString::fromLatin1(PushClient::noSerialTopicPart) : device.sn);
}

}  // namespace

PushClient::PushClient(CurrentDevice currentDevice, std::optional<MqttSettings> settings)
    : readCurrent(std::move(currentDevice)), settings(std::move(settings)) {}

PushClient::~PushClient() = default;

QCoro::Task<> PushClient::init() {
  if (following) co_return;
  following = true;
  if (!settings) settings = MqttSettings::fromGlobal(Global::instance());
  readDevice();
  replaceTool();
}

void PushClient::currentDeviceChanged() {
  readDevice();
  // Before init() the settings may still be empty, and replaceTool() dereferences them, so only
  // the device is renewed until then.
  if (following) replaceTool();
}

void PushClient::readDevice() {
  device = readCurrent ? readCurrent() : std::nullopt;
  topics.reset();
  if (!device) return;
  const auto made = topicsOf(*device);
  if (made) {
    topics = *made;
  } else {
    qCWarning(lcPush).noquote() << "not publishing the current scanner:" << made.error().detail;
  }
}

void PushClient::replaceTool() {
  client.reset();  // leaves the broker
  if (!device || !topics) return;
  const QString id = device->sn.isEmpty() ? QString::fromLatin1(noSerialId) : device->sn;
  client = std::make_shared<MqttTool>(id, mqttClientTypeFor(device->type), *settings);
  // The connection is not awaited here, so init() and currentDeviceChanged() do not wait for the
  // broker's answer.
  detach(client->connect());
}

void PushClient::setPublishing(bool on) {
  publishingOn = on;
}

bool PushClient::isPublishing() {
  return publishingOn;
}

std::optional<QString> PushClient::topicFor(const PushDevice& device, SlamDataType type) {
  const auto topics = topicsOf(device);
  if (!topics) return std::nullopt;
  return topics->topicFor(type);
}

void PushClient::publishData(const SlamAlgData& data) const {
  // The switch is read only at this point: a payload already queued when publishing goes off is
  // still handed to its client.
  if (!publishingOn || !topics || !client) return;
  const std::optional<QString> topic = topics->topicFor(data.type);
  if (!topic) return;
  // The hub's data path never waits for the broker.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [tool = std::weak_ptr<MqttTool>(client), topic = *topic, bytes = data.data] {
        const auto alive = tool.lock();
        if (!alive) return;
        if (const auto sent = alive->publishBinaryMessage(topic, bytes); !sent) {
          qCDebug(lcPush) << "not published on" << topic << sent.error().detail;
        }
      },
      Qt::QueuedConnection);
}

}  // namespace veyrun
