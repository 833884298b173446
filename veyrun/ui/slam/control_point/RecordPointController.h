#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "slam/service/WebDavHelper.h"
#include "slam/src/gcp/CoordinateSystemType.h"
#include "slam/src/gcp/GcpData.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "slam/src/gcp/ProjText.h"
#include "utils/CancelToken.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/slam/RecordPointList.h"

namespace veyrun {

class SlamControlPointEditController;
class ToastService;

// What the point pages work with; every reference outlives the controller.
struct RecordPointControllerDeps {
  SlamDevice& device;
  TimerSource& timers;
  ToastService& toasts;
  OvDialog& dialogs;
  WebDavSettings webDav = {};
  std::chrono::milliseconds refreshInterval{2000};
};

// The record points of the running job paired with their coordinates from the project's
// "oriented_gcp.txt", read from the scanner every refresh interval; saves a point's name and
// coordinates, and the file's projection and coordinate type. Behind the point list, the edit
// page and the orientation configuration. Every wait of it ends, as cancelled, when it goes; a
// wait on the file ends so too when a newer load replaces the file's helper. UI thread only.
class RecordPointController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the control-point controls make it")
  Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
  Q_PROPERTY(QString projectionText READ projectionText WRITE setProjectionText NOTIFY changed)
  Q_PROPERTY(
      int coordinateTypeIndex READ coordinateTypeIndex WRITE setCoordinateTypeIndex NOTIFY changed)
  Q_PROPERTY(QStringList coordinateTypes READ coordinateTypes CONSTANT)
  // Per axis {letter, key}: the axis name is the RTK module's text of `key`, or the letter
  // itself when `key` is empty.
  Q_PROPERTY(QVariantList axisNames READ axisNames NOTIFY changed)
  Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY changed)
  Q_PROPERTY(veyrun::RecordPointList* table READ table NOTIFY changed)

 public:
  explicit RecordPointController(RecordPointControllerDeps deps, QObject* parent = nullptr);
  ~RecordPointController() override;

  void onInit();
  void onClose();

  [[nodiscard]] bool isWorking() const { return state.isWorking; }
  [[nodiscard]] QString projectionText() const { return state.projection; }
  void setProjectionText(const QString& text);
  [[nodiscard]] CoordinateSystemType coordinateSystemType() const { return state.coordinateType; }
  [[nodiscard]] int coordinateTypeIndex() const { return static_cast<int>(state.coordinateType); }
  void setCoordinateTypeIndex(int index);
  [[nodiscard]] static QStringList coordinateTypes();
  [[nodiscard]] QVariantList axisNames() const;
  [[nodiscard]] QStringList suggestions() const;
  [[nodiscard]] RecordPointList* table() const { return state.table.data(); }
  [[nodiscard]] const std::vector<GcpParameter>& recordPoints() const { return points; }
  [[nodiscard]] SlamDevice& device() const { return deps.device; }
  [[nodiscard]] const GroundControlPointHelper* gcpHelper() const { return file.helper.get(); }
  // Whether the control-point file was asked for (or there was no project to ask in) by the
  // newest load; points are paired with coordinates, and saved, only from then on.
  [[nodiscard]] bool hasLoaded() const { return loadFinished; }

  // A new table for the point-list page; its rows may be removed only when the scanner works
  // now. Later lists go to the newest table.
  Q_INVOKABLE veyrun::RecordPointList* openTable();
  // Projected systems whose name contains `text`, for the projection field.
  Q_INVOKABLE void searchProjection(const QString& text);
  Q_INVOKABLE void pickSuggestion(int index);
  // Writes the header line; `coordInfoSaved` follows, or a failure toast.
  Q_INVOKABLE void saveCoordInfo();

  // Renames the point on the scanner when its name changed, then writes it into the file.
  // False when the point is no longer listed, the scanner refused the name, or the file was
  // not written, and while the newest load has not read the file or when it replaced the file
  // meanwhile (the point is never written into another load's file).
  [[nodiscard]] OwnedTask<bool> savePoint(GcpParameter parameter);
  [[nodiscard]] OwnedTask<bool> writeCoordInfo();
  [[nodiscard]] OwnedTask<> getRecordPointList();
  // Reads the running project's file with a new helper; the waits on the one before end.
  [[nodiscard]] OwnedTask<> loadGcpData();
  // Asks whether to remove the point; confirming removes it on the scanner.
  void showRemoveDialog(const SlamRecordPoint& point);
  [[nodiscard]] OwnedTask<> handleRemoveRecordPoint(qint64 index);
  OwnedTask<> runSearchProjection(QString text);
  // The toast of `key`, in English `english`.
  void showToast(const QString& key, const QString& english);

 signals:
  void changed();
  // A tap on a row: the edit page of that point.
  void editRequested(QObject* editor);
  void coordInfoSaved();
  // After every read of the scanner's list, also one that gave none.
  void listUpdated();

 private:
  // The helper of the project's file and what ends the waits on it: cancelled when a newer load
  // replaces it or the controller goes. A request still out holds its helper until it ends.
  struct FileLease {
    std::shared_ptr<GroundControlPointHelper> helper;
    CancelToken ended;
  };

  struct State {
    bool isWorking = false;
    QString projection;
    CoordinateSystemType coordinateType = CoordinateSystemType::ENU;
    // The projection search's answer.
    std::vector<ProjText> found;
    // The newest point-list table; null once it went.
    QPointer<RecordPointList> table;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void scheduleRefresh();
  OwnedTask<> refresh();
  // Writes the update into the lease's file; false when the wait ended or the file refused it,
  // which is logged under `action`.
  static QCoro::Task<bool> applyUpdate(FileLease writing, GcpUpdate update, QString action);
  OwnedTask<> runSaveCoordInfo();

  RecordPointControllerDeps deps;
  // Cancelled when the controller goes.
  CancelToken lifetime;
  FileLease file;
  bool loadFinished = false;
  std::vector<GcpParameter> points;
  State state;
  std::optional<ProjText> selectedProjection;
  std::optional<TimerSource::Handle> refreshTimer;
  bool refreshing = false;
  bool closed = false;
};

}  // namespace veyrun
