#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include "common/database/StoreSchema.h"
#include "utils/Result.h"

namespace veyrun {

enum class ProjectJsonCode { invalidJson };

// One scan project the app knows, downloaded from a scanner or fetched from
// the cloud. A plain value: a stored record changes only by putting a changed
// copy back inside a write of the store.
class Project {
 public:
  Project() = default;
  Project(qint64 id, QString projectId, QString sortieId, QString deviceSn,
          QString projectCreatedAt, QString userPhone, std::optional<QString> name = {},
          std::optional<QString> projectUpdatedAt = {});

  [[nodiscard]] qint64 id() const { return data.id; }
  [[nodiscard]] const QString& projectId() const { return data.projectId; }
  [[nodiscard]] const QString& sortieId() const { return data.sortieId; }
  [[nodiscard]] const QString& deviceSn() const { return data.deviceSn; }
  [[nodiscard]] const QString& projectCreatedAt() const { return data.projectCreatedAt; }
  [[nodiscard]] const QString& userPhone() const { return data.userPhone; }
  // Total size of the project's files in bytes.
  [[nodiscard]] std::optional<qint64> size() const { return data.size; }
  [[nodiscard]] std::optional<qint64> fileNum() const { return data.fileNum; }
  [[nodiscard]] const std::optional<QString>& name() const { return data.name; }
  [[nodiscard]] const std::optional<QString>& projectUpdatedAt() const {
    return data.projectUpdatedAt;
  }
  // The file tree as JSON text.
  [[nodiscard]] const std::optional<QString>& fileList() const { return data.fileList; }
  [[nodiscard]] std::optional<bool> isUploaded() const { return data.isUploaded; }
  [[nodiscard]] std::optional<bool> isDeleted() const { return data.isDeleted; }
  [[nodiscard]] const std::optional<QString>& info() const { return data.info; }
  [[nodiscard]] const std::optional<QString>& updatedAt() const { return data.updatedAt; }

  void setId(qint64 value) { data.id = value; }
  void setProjectId(QString value) { data.projectId = std::move(value); }
  void setSortieId(QString value) { data.sortieId = std::move(value); }
  void setDeviceSn(QString value) { data.deviceSn = std::move(value); }
  void setProjectCreatedAt(QString value) { data.projectCreatedAt = std::move(value); }
  void setUserPhone(QString value) { data.userPhone = std::move(value); }
  void setSize(std::optional<qint64> value) { data.size = value; }
  void setFileNum(std::optional<qint64> value) { data.fileNum = value; }
  void setName(std::optional<QString> value) { data.name = std::move(value); }
  void setProjectUpdatedAt(std::optional<QString> value) {
    data.projectUpdatedAt = std::move(value);
  }
  void setFileList(std::optional<QString> value) { data.fileList = std::move(value); }
  void setIsUploaded(std::optional<bool> value) { data.isUploaded = value; }
  void setIsDeleted(std::optional<bool> value) { data.isDeleted = value; }
  void setInfo(std::optional<QString> value) { data.info = std::move(value); }
  void setUpdatedAt(std::optional<QString> value) { data.updatedAt = std::move(value); }

  // The JSON form: all fifteen keys, absent values as null.
  [[nodiscard]] QJsonObject toEJson() const;
  // The same form as compact text, keys in schema order.
  [[nodiscard]] QByteArray toEJsonText() const;
  // Needs the six required keys with their types; optional keys may be null
  // or missing, and a value of the wrong type is an error. Extra keys are ignored.
  [[nodiscard]] static Result<Project, ProjectJsonCode> fromEJson(const QJsonObject& json);

  // Object-store form.
  [[nodiscard]] static const TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const;
  [[nodiscard]] static Project fromRow(const QVariantList& row);

  bool operator==(const Project&) const = default;

 private:
  struct Data {
    qint64 id = 0;
    QString projectId;
    QString sortieId;
    QString deviceSn;
    QString projectCreatedAt;
    QString userPhone;
    std::optional<qint64> size;
    std::optional<qint64> fileNum;
    std::optional<QString> name;
    std::optional<QString> projectUpdatedAt;
    std::optional<QString> fileList;
    std::optional<bool> isUploaded;
    std::optional<bool> isDeleted;
    std::optional<QString> info;
    std::optional<QString> updatedAt;
    bool operator==(const Data&) const = default;
  };
  Data data;
};

}  // namespace veyrun
