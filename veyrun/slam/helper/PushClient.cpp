#include "slam/helper/PushClient.h"

#include <memory>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "app/Global.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/PreviewTopics.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcPush, "veyrun.live.mqtt")

struct PushState {
  bool following = false;
  bool publishing = false;
  std::optional<PushDevice> device;
  // The device's topics; none when its serial cannot be part of a topic.
  std::optional<PreviewTopics> topics;
  std::optional<MqttSettings> settings;
  // Shared with queued publications, which must not keep a replaced client alive.
  std::shared_ptr<MqttTool> tool;
};

Result<PreviewTopics, PreviewTopicError> topicsOf(const PushDevice& device) {
  return PreviewTopics::of(
      slamDeviceTypeName(device.type),
      device.sn.isEmpty() ? QString::fromLatin1(PushClient::noSerialTopicPart) : device.sn);
}

PushState& pushState() {
  static PushState instance;
  return instance;
}

void replaceTool() {
  PushState& s = pushState();
  s.tool.reset();  // leaves the broker
  if (!s.device || !s.topics) return;
  const QString id =
      s.device->sn.isEmpty() ? QString::fromLatin1(PushClient::noSerialId) : s.device->sn;
  s.tool = std::make_shared<MqttTool>(id, mqttClientTypeFor(s.device->type), *s.settings);
  detach(s.tool->connect());
}

}  // namespace

QCoro::Task<> PushClient::init() {
  PushState& s = pushState();
  if (s.following) co_return;
  s.following = true;
  if (!s.settings) s.settings = MqttSettings::fromGlobal(Global::instance());
  replaceTool();
}

void PushClient::setCurrentDevice(std::optional<PushDevice> device) {
  PushState& s = pushState();
  s.device = std::move(device);
  s.topics.reset();
  if (s.device) {
    const auto topics = topicsOf(*s.device);
    if (topics) {
      s.topics = *topics;
    } else {
      qCWarning(lcPush).noquote() << "not publishing the current scanner:" << topics.error().detail;
    }
  }
  if (s.following) replaceTool();
}

std::optional<PushDevice> PushClient::currentDevice() {
  return pushState().device;
}

void PushClient::setPublishing(bool on) {
  pushState().publishing = on;
}

bool PushClient::isPublishing() {
  return pushState().publishing;
}

std::optional<QString> PushClient::topicFor(const PushDevice& device, SlamDataType type) {
  const auto topics = topicsOf(device);
  if (!topics) return std::nullopt;
  return topics->topicFor(type);
}

void PushClient::publishData(const SlamAlgData& data) {
  const PushState& s = pushState();
  if (!s.publishing || !s.topics || !s.tool) return;
  const std::optional<QString> topic = s.topics->topicFor(data.type);
  if (!topic) return;
  // The hub's data path never waits for the broker.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [tool = std::weak_ptr<MqttTool>(s.tool), topic = *topic, bytes = data.data] {
        const auto alive = tool.lock();
        if (!alive) return;
        if (const auto sent = alive->publishBinaryMessage(topic, bytes); !sent) {
          qCDebug(lcPush) << "not published on" << topic << sent.error().detail;
        }
      },
      Qt::QueuedConnection);
}

void PushClient::setSettings(MqttSettings settings) {
  pushState().settings = std::move(settings);
}

void PushClient::shutdown() {
  pushState() = PushState{};
}

MqttTool* PushClient::tool() {
  return pushState().tool.get();
}

}  // namespace veyrun
