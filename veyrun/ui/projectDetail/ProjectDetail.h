#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "model/project/Project.h"

namespace veyrun {

class ObjectStore;

// The detail page of one record: its title and basic values. The record is the first of that
// id, of any account and also when deleted; none leaves every value "-". UI thread only.
class ProjectDetail : public QObject {
  Q_OBJECT
  // ProjectDetail.qml is the page's own QML type.
  QML_NAMED_ELEMENT(ProjectDetailModel)
  QML_UNCREATABLE("made by ProjectPages")
  Q_PROPERTY(bool hasProject READ hasProject CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList values READ values CONSTANT)

 public:
  ProjectDetail(const std::function<std::shared_ptr<ObjectStore>()>& store, QString projectId,
                QObject* parent = nullptr);

  [[nodiscard]] bool hasProject() const { return found.has_value(); }
  [[nodiscard]] const std::optional<Project>& project() const { return found; }
  [[nodiscard]] QString title() const;
  // Device SN, Project ID, Sortie and Time; the page names them from the live catalogue.
  [[nodiscard]] QStringList values() const;

 private:
  std::optional<Project> found;
};

}  // namespace veyrun
