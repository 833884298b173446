#pragma once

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
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString typeName READ typeName CONSTANT)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)

 public:
  SlamControlPointEditController(GcpParameter parameter, RecordPointController& points,
                                 QObject* parent = nullptr);

  void onInit();

  [[nodiscard]] QString name() const { return nameText; }
  [[nodiscard]] QString typeName() const;
  [[nodiscard]] bool isSaving() const { return saving; }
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
  OwnedTask<> runSave();

  GcpParameter parameter;
  QPointer<RecordPointController> points;
  QString nameText;
  QString xText;
  QString yText;
  QString zText;
  bool saving = false;
};

}  // namespace veyrun
