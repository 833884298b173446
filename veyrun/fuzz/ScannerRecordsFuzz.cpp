// The scanner's JSON records on any text: the first byte picks the record, the rest is the
// object an answer's "data" or a notification's "params" holds. Each record is built or
// refused with a record error, and a built one is shown as the app shows it.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/models/BaseSlamDevice.h"
#include "slam/models/BaseStatus.h"
#include "slam/models/Battery.h"
#include "slam/models/Camera.h"
#include "slam/models/CameraSet.h"
#include "slam/models/DeviceCodes.h"
#include "slam/models/MappingStatus.h"
#include "slam/models/MotorBoard.h"
#include "slam/models/OptionalSettings.h"
#include "slam/models/PellarErrorStatus.h"
#include "slam/models/PellarVersions.h"
#include "slam/models/QuillonVersions.h"
#include "slam/models/RunState.h"
#include "slam/models/SdkStatus.h"
#include "slam/models/SlamGen2Status.h"
#include "slam/models/SlamMotorStatus.h"
#include "slam/models/SlamRecordPoint.h"
#include "slam/models/SlamTakeCareInfo.h"
#include "slam/models/SlamTime.h"
#include "slam/models/SorvikVersions.h"
#include "slam/models/StorageStatus.h"
#include "slam/models/TormundVersions.h"
#include "slam/models/WifiStatusPellar.h"
#include "slam/models/WifiStatusSorvik.h"
#include "slam/src/protocol/DeviceNotification.h"

namespace {

using veyrun::RecordResult;
using veyrun::fuzz::check;

// What the screens and logs read of a built record.
template <class T>
void show(const T& record) {
  // Each requires test depends on T, so a record without the method compiles to no call and one
  // template serves all the record types. The results are thrown away: the calls are made only so
  // that their code runs on fuzzed values. Renaming such a method in a record drops it from this
  // run without a build error.
  if constexpr (requires { record.toString(); }) (void)record.toString();
  if constexpr (requires { record.errors(); }) (void)record.errors();
  if constexpr (requires { record.getStatus(); }) (void)record.getStatus();
  // Having mainVersion() is what selects a record here, so a type with it must also offer
  // supportFeaturePoint() or the build stops.
  if constexpr (requires { record.mainVersion(); }) (void)record.supportFeaturePoint();
  // One test stands for all five storage calls; a record with totalSpaceStr() has to provide the
  // other four as well.
  if constexpr (requires { record.totalSpaceStr(); }) {
    (void)record.totalSpaceStr();
    (void)record.freeSpaceStr();
    (void)record.usedSpaceStr();
    (void)record.totalSpaceSize();
    (void)record.freeSpaceSize();
  }
}

// The factory is a template argument, not a parameter, so every instantiation has the same plain
// signature and the table below can hold readers of unrelated record types.
template <class T, RecordResult<T> (*factory)(const QJsonObject&)>
void read(const QJsonObject& object) {
  const RecordResult<T> record = factory(object);
  if (!record) {
    // A refusal is a normal outcome, but only with these two codes. A factory that starts
    // returning another RecordError code fails here until the code is added.
    check(record.error().code == veyrun::RecordError::missingKey ||
          record.error().code == veyrun::RecordError::wrongType);
    return;
  }
  show(*record);
}

// The seed corpus names its files by these positions: append, never reorder.
constexpr void (*readers[])(const QJsonObject&) = {
    &read<veyrun::BaseStatus, &veyrun::BaseStatus::map>,
    &read<veyrun::SlamGen2Status, &veyrun::SlamGen2Status::fromMap>,
    &read<veyrun::SdkStatus, &veyrun::SdkStatus::map>,
    &read<veyrun::MappingStatus, &veyrun::MappingStatus::fromJson>,
    &read<veyrun::PellarErrorStatus, &veyrun::PellarErrorStatus::map>,
    &read<veyrun::PellarVersions, &veyrun::PellarVersions::map>,
    &read<veyrun::QuillonVersions, &veyrun::QuillonVersions::map>,
    &read<veyrun::TormundVersions, &veyrun::TormundVersions::map>,
    &read<veyrun::SorvikVersions, &veyrun::SorvikVersions::map>,
    &read<veyrun::Battery, &veyrun::Battery::fromMap>,
    &read<veyrun::StorageStatus, &veyrun::StorageStatus::map>,
    &read<veyrun::MotorBoard, &veyrun::MotorBoard::fromMap>,
    &read<veyrun::SlamMotorStatus, &veyrun::SlamMotorStatus::map>,
    &read<veyrun::RunState, &veyrun::RunState::fromMap>,
    &read<veyrun::WifiStatusPellar, &veyrun::WifiStatusPellar::map>,
    &read<veyrun::WifiStatusSorvik, &veyrun::WifiStatusSorvik::fromMap>,
    &read<veyrun::SlamTime, &veyrun::SlamTime::fromMap>,
    &read<veyrun::SlamTakeCareInfo, &veyrun::SlamTakeCareInfo::map>,
    &read<veyrun::DeviceCodes, &veyrun::DeviceCodes::map>,
    &read<veyrun::OptionalSettings, &veyrun::OptionalSettings::fromMap>,
    &read<veyrun::Camera, &veyrun::Camera::fromMap>,
    &read<veyrun::CameraSet, &veyrun::CameraSet::fromMap>,
    &read<veyrun::SlamRecordPoint, &veyrun::SlamRecordPoint::fromMap>,
    &read<veyrun::BaseSlamDevice, &veyrun::BaseSlamDevice::map>,
    &read<veyrun::DeviceNotification, &veyrun::DeviceNotification::fromJson>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  // The selector byte must exist before data[0] is read, and a zero size would make the length
  // below -1.
  if (size == 0) return 0;
  // The remainder keeps any byte inside the table: with 25 readers, byte 27 gives 2, the SdkStatus
  // reader. Appending a reader keeps the choice for bytes 0 to 24 but can shift it for larger
  // ones.
  const auto reader = readers[data[0] % std::size(readers)];
  // fromRawData wraps the input without copying, which holds because parsing ends within this
  // call, while the buffer is still alive. A one-byte input leaves empty text, which parses to no
  // object.
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1));
  // Malformed text and top-level arrays stop here, since the factories take only objects. An empty
  // object still goes through, which exercises the handling of absent keys.
  if (doc.isObject()) reader(doc.object());
  return 0;
}
