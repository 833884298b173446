/*
 * Turns a published release into JSON and back, and reads the cloud's differently shaped answer
 * into the same struct. Both readers fill the release through a JsonReader, take the outcome from
 * finish and pass it through withPackageName, so a release without a usable package name does not
 * reach the caller. toMap writes the keys that fromMap looks up, so the two must change together.
 */
#include "slam/firmware/SoftwareVersion.h"

#include <QJsonValue>

#include "slam/firmware/FirmwarePackageName.h"

namespace veyrun {

namespace {

QJsonValue releaseTextOrNull(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Only the number 1 forces: 0, the text "1" and absence do not.
bool forcedFlag(const QJsonValue& value) {
  return value.isDouble() && value.toDouble() == 1.0;
}

// A release is only of use with a package name: its link names the file it is kept as.
RecordResult<SoftwareVersion> withPackageName(RecordResult<SoftwareVersion> read, const char* key) {
  // A read that already failed passes through with its own error. `key` is the link's field name
  // in the source, so a bad cloud answer reads "file_url names no package file".
  if (read && (!read->fileUrl || !packageFileName(*read->fileUrl))) {
    return failure(RecordError::unusable,
                   QStringLiteral("%1 names no package file").arg(QLatin1String(key)));
  }
  return read;
}

}  // namespace

RecordResult<SoftwareVersion> SoftwareVersion::fromMap(const QJsonObject& map) {
  JsonReader reader(map);
  SoftwareVersion release;
  release.versionStr = reader.optionalText("versionStr");
  release.version = reader.requiredInt("version");
  release.fileUrl = reader.text("fileUrl");
  release.content = reader.text("content");
  release.md5 = reader.optionalText("md5");
  release.isForce = reader.boolean("isForce");
  return withPackageName(reader.finish(release), "fileUrl");
}

QJsonObject SoftwareVersion::toMap() const {
  return QJsonObject{
      {"versionStr", releaseTextOrNull(versionStr)},
      {"version", version},
      {"fileUrl", releaseTextOrNull(fileUrl)},
      {"content", releaseTextOrNull(content)},
      {"isForce", isForce},
      {"md5", releaseTextOrNull(md5)},
  };
}

RecordResult<SoftwareVersion> SoftwareVersion::fromApiData(const QJsonObject& data) {
  JsonReader outer(data);
  SoftwareVersion release;
  release.fileUrl = outer.text("file_url");
  auto upgrade = outer.object("upgrade_data");
  release.version = upgrade.requiredInt("version_int");
  release.content = upgrade.text("content");
  release.md5 = upgrade.optionalText("md5");
  release.versionStr = upgrade.optionalText("version");
  release.isForce = forcedFlag(upgrade.json().value("is_force"));
  // The nested reader has no finish of its own; it is adopted before outer.finish, which yields
  // the one result.
  outer.adopt(upgrade);
  return withPackageName(outer.finish(release), "file_url");
}

QString SoftwareVersion::toString() const {
  return QStringLiteral("版本:") + QString::number(version) + QStringLiteral(", ") +
         (isForce ? QStringLiteral("强制升级") : QStringLiteral("非强制升级")) +
         QStringLiteral(", md5:") + md5.value_or(QStringLiteral("null")) +
         QStringLiteral(", fileUrl: ") + fileUrl.value_or(QStringLiteral("null"));
}

}  // namespace veyrun
