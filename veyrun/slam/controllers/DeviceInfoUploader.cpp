/*
 * Sends the stored device entries to the device cloud one by one and then removes the accepted
 * ones from the list. Each entry is turned into a typed record first, and one that cannot be read
 * stays in the list. The list is read once at the start and is not locked during the requests, so
 * other saves can go on meanwhile; removeUploaded() sorts that out by comparing the entries. The
 * `uploading` lock keeps two uploads from sending the same entries side by side.
 */
#include "slam/controllers/DeviceInfoUploader.h"

#include <cmath>
#include <memory>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/models/DeviceLocalInfo.h"
#include "slam/models/DeviceLocalInfoSorvik.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcDeviceUpload, "veyrun.slam.deviceupload", QtInfoMsg)

// Reads the typed values of one entry; the first value of a wrong type spoils the entry.
class EntryReader {
 public:
  // Keeps a reference, so the entry must outlive the reader.
  explicit EntryReader(const QJsonObject& entry) : entry(entry) {}

  // An absent or null value is simply unknown and leaves the entry usable. One item that is not a
  // string spoils the whole list, so no shortened list is sent.
  [[nodiscard]] std::optional<QStringList> texts(const QString& key) {
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isArray()) return spoil(key);
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
      if (!item.isString()) return spoil(key);
      list << item.toString();
    }
    return list;
  }

  [[nodiscard]] std::optional<QString> text(const QString& key) {
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) return spoil(key);
    return value.toString();
  }

  [[nodiscard]] std::optional<double> number(const QString& key) {
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble()) return spoil(key);
    return value.toDouble();
  }

  // A value of the wrong type has already been noted by number() and comes back empty. Of the
  // numbers, 12 passes, while 12.5 spoils the entry instead of being rounded.
  [[nodiscard]] std::optional<qint64> wholeNumber(const QString& key) {
    const std::optional<double> value = number(key);
    if (!value) return std::nullopt;
    // Beyond 2^53 a double no longer holds every whole number exactly.
    constexpr double limit = 9007199254740992.0;
    if (std::trunc(*value) != *value || std::abs(*value) > limit) return spoil(key);
    return static_cast<qint64>(*value);
  }

  // The first key whose value had the wrong type, or empty.
  [[nodiscard]] const QString& badKey() const { return firstBadKey; }

 private:
  // std::nullopt_t converts to each reader's optional type, so a reader can note the key and
  // return in one statement. Later bad keys do not replace the first.
  std::nullopt_t spoil(const QString& key) {
    if (firstBadKey.isEmpty()) firstBadKey = key;
    return std::nullopt;
  }

  const QJsonObject& entry;
  QString firstBadKey;
};

// The second generation's key prefix of an entry: its own model's, "sorvik" for any other.
QString secondGenerationPrefix(const QString& deviceType) {
  // "QUILLON" gives "quillon", so its versions are looked up under keys such as
  // "quillon_current_rk". A missing type arrives here as an empty string and gives "sorvik".
  const QString prefix = deviceType.toLower();
  static const QStringList known{QStringLiteral("quillon"), QStringLiteral("tormund"),
                                 QStringLiteral("sorvik")};
  return known.contains(prefix) ? prefix : QStringLiteral("sorvik");
}

// The record to send for an entry, or the reason it cannot be read.
tl::expected<std::unique_ptr<DeviceLocalInfoBase>, QString> recordOf(const QJsonObject& entry) {
  // Checked apart from the reader, because the reader lets an absent value pass and a record
  // cannot do without its id.
  const QJsonValue id = entry.value(QStringLiteral("id"));
  if (!id.isString()) return tl::unexpected(QStringLiteral("id"));
  const QString sn = entry.value(QStringLiteral("sn")).toString();
  EntryReader read(entry);
  const std::optional<QString> deviceType = read.text(QStringLiteral("device_type"));
  std::unique_ptr<DeviceLocalInfoBase> record;
  // An exact, case-sensitive match. An empty optional equals no string, so the dereference inside
  // the branch always has a value.
  if (deviceType == QStringLiteral("PELLAR")) {
    record = std::make_unique<DeviceLocalInfo>(DeviceLocalInfoFields{
        .id = id.toString(),
        .sn = sn,
        .deviceType = *deviceType,
        .pellarCurrentX8 = read.texts(QStringLiteral("pellar_current_x8")),
        .pellarCurrent1126 = read.text(QStringLiteral("pellar_current_1126")),
        .pellarCurrentMcu = read.texts(QStringLiteral("pellar_current_mcu")),
        .pellarFirmwareVersion = read.wholeNumber(QStringLiteral("pellar_firmware_version")),
        .workTime = read.number(QStringLiteral("work_time")),
        .workTurn = read.number(QStringLiteral("work_turn")),
        .latitude = read.number(QStringLiteral("latitude")),
        .longitude = read.number(QStringLiteral("longitude")),
    });
  } else {
    // quillon and tormund entries keep their versions under their own prefix; the cloud
    // knows the second generation only as "sorvik".
    const QString prefix = secondGenerationPrefix(deviceType.value_or(QString()));
    record = std::make_unique<DeviceLocalInfoSorvik>(DeviceLocalInfoSorvikFields{
        .id = id.toString(),
        .sn = sn,
        .sorvikCurrentRk = read.texts(prefix + QStringLiteral("_current_rk")),
        .sorvikCurrentFpga = read.texts(prefix + QStringLiteral("_current_fpga")),
        .sorvikCurrentMcu = read.texts(prefix + QStringLiteral("_current_mcu")),
        .sorvikFirmwareVersion = read.wholeNumber(prefix + QStringLiteral("_firmware_version")),
        .workTime = read.number(QStringLiteral("work_time")),
        .workTurn = read.number(QStringLiteral("work_turn")),
        .latitude = read.number(QStringLiteral("latitude")),
        .longitude = read.number(QStringLiteral("longitude")),
    });
  }
  // Tested only after all fields were read. A device_type of 7, for instance, reads as empty and
  // takes the second branch, but the record built there is dropped here and "device_type" is
  // returned as the reason.
  if (!read.badKey().isEmpty()) return tl::unexpected(read.badKey());
  return record;
}

bool isUploaded(const QJsonObject& entry) {
  return entry.value(QStringLiteral("isUploaded")) == QJsonValue(true);
}

}  // namespace

DeviceInfoUploader::DeviceInfoUploader(DeviceInfoList& deviceInfo, CloudHttpClient& cloud,
                                       QString uploadToken)
    : deviceInfo(deviceInfo), cloud(cloud), uploadToken(std::move(uploadToken)) {}

// Sends one entry at a time and waits for each reply, so a refusal affects only its own entry. The
// summary counts skipped, sent and accepted entries; a refused one counts as sent only and stays
// for a later upload.
QCoro::Task<Result<DeviceUploadSummary, DeviceUploadError>> DeviceInfoUploader::upload() {
  const AsyncMutex::Guard held = co_await uploading.lock();
  const QJsonArray list = deviceInfo.entries();
  DeviceUploadSummary summary;
  QList<QJsonObject> accepted;
  bool anyMarked = false;
  for (const QJsonValue& value : list) {
    const QJsonObject entry = value.toObject();
    const QJsonValue sn = entry.value(QStringLiteral("sn"));
    if (!value.isObject() || isUploaded(entry) || !sn.isString() || sn.toString().isEmpty()) {
      // Entries marked as uploaded are not sent again, but remembering that there is one makes the
      // clean-up below run even when nothing new was accepted.
      anyMarked = anyMarked || isUploaded(entry);
      ++summary.skipped;
      continue;
    }
    const auto record = recordOf(entry);
    if (!record) {
      LogUtils::e(QStringLiteral("Global"), QStringLiteral("uploadPellarInfo"),
                  QStringLiteral("kept the unreadable device info entry of %1: bad \"%2\"")
                      .arg(sn.toString(), record.error()));
      // Counted as skipped and not as a failure, so one bad entry does not stop the ones behind
      // it.
      ++summary.skipped;
      continue;
    }
    QVariantMap fields{
        {QStringLiteral("update_uuid"), (*record)->id()},
        {QStringLiteral("serial_no"), (*record)->sn()},
        {QStringLiteral("device_type_name"), (*record)->deviceType()},
        {QStringLiteral("device_attribute_data"),
         QString::fromUtf8(QJsonDocument((*record)->toMap()).toJson(QJsonDocument::Compact))},
    };
    // The token goes only into the request, never into the line above it.
    LogUtils::i(QStringLiteral("Global"), QStringLiteral("uploadPellarInfo"), QVariant(fields));
    QVariantMap params = fields;
    params.insert(QStringLiteral("save_token"), uploadToken);
    const CloudReply reply = co_await cloud.post(QString::fromLatin1(savePath), std::move(params));
    ++summary.sent;
    if (reply.isSuccess) {
      ++summary.accepted;
      // Keeps the entry exactly as read, not the record built from it, because removeUploaded()
      // looks for an equal stored object.
      accepted.append(entry);
    } else {
      qCWarning(lcDeviceUpload).noquote()
          << "device cloud refused the entry of" << sn.toString() << ':' << reply.message;
    }
  }
  // With nothing to remove, the list is not rewritten, so an upload without results cannot fail on
  // the write.
  if (accepted.isEmpty() && !anyMarked) co_return summary;
  // Runs once after the loop, not after each reply. Entries accepted so far are therefore still
  // stored if the app ends in the middle, and a later upload would send them again.
  const auto written = co_await deviceInfo.removeUploaded(std::move(accepted));
  if (!written) {
    // The cloud has already accepted the entries at this point; the error concerns the stored list
    // alone, and the summary is not returned with it.
    co_return failure(DeviceUploadError::notWritten,
                      QStringLiteral("\"deviceInfoList\" could not be written back"));
  }
  co_return summary;
}

}  // namespace veyrun
