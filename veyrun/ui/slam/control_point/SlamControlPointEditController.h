#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/src/gcp/GcpData.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class RecordPointController;

// The edit page of one record point: its name field (only name characters, at most 32) and
// its coordinates, which the page passes through unchanged. Lives as long as its page.
class SlamControlPointEditController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the point list opens it")
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString typeName READ typeName CONSTANT)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)

 public:
  SlamControlPointEditController(GcpParameter parameter, RecordPointController& points,
                                 QObject* parent = nullptr);

  void onInit();

  [[nodiscard]] QString name() const { return state.name; }
  [[nodiscard]] QString typeName() const;
  [[nodiscard]] bool isSaving() const { return state.isSaving; }
  // The operator typed `typed`: what the field then holds is `name` (see RecordPointName).
  Q_INVOKABLE void edit(const QString& typed);
  // Renames and writes the point; `saved` follows, or a failure toast and the page stays.
  Q_INVOKABLE void save();
  // The page has gone.
  Q_INVOKABLE void dispose() { deleteLater(); }

  // The point with the field's name and the coordinates read back from their texts.
  [[nodiscard]] GcpParameter gcpParameter() const;

 signals:
  void changed();
  void saved();

 private:
  struct State {
    QString name;
    bool isSaving = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  OwnedTask<> runSave();

  GcpParameter parameter;
  QPointer<RecordPointController> points;
  State state;
  // The coordinates pass through as the texts the page was given.
  QString xText;
  QString yText;
  QString zText;
};

}  // namespace veyrun
