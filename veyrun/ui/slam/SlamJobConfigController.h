#pragma once

#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "app/Preferences.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/src/gcp/ProjText.h"
#include "slam/src/rtk/RtkProjectionConfig.h"
#include "ui/slam/SlamJobConfig.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// The job configuration dialog's state: the real-time orientation switch and the projection
// chosen with it, remembered in the configuration box under "RealTimeOrientation". An entry
// that is no map, or a side without the texts "name" and "text", counts as absent. UI thread
// only; the box outlives the controller.
class SlamJobConfigController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page opens the job configuration")
  Q_PROPERTY(bool isSupportRtk READ isSupportRtk CONSTANT)
  Q_PROPERTY(bool realtimeOrientation READ realtimeOrientation WRITE setRealtimeOrientation NOTIFY
                 stateChanged)
  Q_PROPERTY(QString projectionButtonText READ projectionButtonText NOTIFY stateChanged)
  Q_PROPERTY(QString sourceProjectionText READ sourceProjectionText WRITE setSourceProjectionText
                 NOTIFY stateChanged)
  Q_PROPERTY(QString targetProjectionText READ targetProjectionText WRITE setTargetProjectionText
                 NOTIFY stateChanged)
  Q_PROPERTY(QString pathProjectionText READ pathProjectionText WRITE setPathProjectionText NOTIFY
                 stateChanged)
  // The names of the reference systems matching the field's text, as plain texts.
  Q_PROPERTY(QStringList sourceSuggestions READ sourceSuggestions NOTIFY stateChanged)
  Q_PROPERTY(QStringList targetSuggestions READ targetSuggestions NOTIFY stateChanged)

 public:
  static constexpr const char* storageKey = "RealTimeOrientation";

  SlamJobConfigController(SlamDeviceType model, Preferences& box, QObject* parent = nullptr);

  // Loads the stored entry and fills the fields; the defaults serve as search prefixes.
  void onInit();

  [[nodiscard]] bool isSupportRtk() const;
  [[nodiscard]] bool realtimeOrientation() const { return state.realtimeOrientation; }
  void setRealtimeOrientation(bool enabled);
  [[nodiscard]] const RtkProjectionConfig& projectionConfig() const { return state.projection; }
  // A chosen side is stored at once; none drops it from the choice but not from the box.
  void setSourceProjText(std::optional<ProjText> source);
  void setTargetProjText(std::optional<ProjText> target);
  Q_INVOKABLE void chooseSource(const QString& name, const QString& text);
  Q_INVOKABLE void chooseTarget(const QString& name, const QString& text);
  // The switch counts only with both sides chosen.
  [[nodiscard]] SlamJobConfig jobConfig() const;
  [[nodiscard]] QString projectionButtonText() const;

  [[nodiscard]] QString sourceProjectionText() const { return state.sourceField; }
  [[nodiscard]] QString targetProjectionText() const { return state.targetField; }
  [[nodiscard]] QString pathProjectionText() const { return state.pathField; }
  // A field edited down to the empty text clears its side.
  void setSourceProjectionText(const QString& text);
  void setTargetProjectionText(const QString& text);
  void setPathProjectionText(const QString& text);

  [[nodiscard]] QStringList sourceSuggestions() const;
  [[nodiscard]] QStringList targetSuggestions() const;
  // Geographic 2D systems for the source, projected ones for the target; the newest search
  // wins. The empty list without a reference-system database.
  Q_INVOKABLE void searchSource(const QString& text);
  Q_INVOKABLE void searchTarget(const QString& text);
  Q_INVOKABLE void chooseSourceSuggestion(int index);
  Q_INVOKABLE void chooseTargetSuggestion(int index);

  // The page of a route of the dialog's navigator; an empty URL, with an error line, for any
  // other name.
  Q_INVOKABLE QUrl pageOf(const QString& route) const;
  // "Confirm": the dialog closes with `jobConfig`.
  Q_INVOKABLE void confirm();
  // A back request on the root page: the dialog closes without a result.
  Q_INVOKABLE void dismiss();

 signals:
  void stateChanged();
  // The dialog is done; `result` is the configuration, or none when the operator backed out.
  void closed(std::optional<veyrun::SlamJobConfig> result);

 private:
  struct State {
    bool realtimeOrientation = false;
    RtkProjectionConfig projection;
    QString sourceField;
    QString targetField;
    QString pathField;
    std::vector<ProjText> sourceFound;
    std::vector<ProjText> targetFound;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void store();
  OwnedTask<> runSearch(bool geographic, QString text);

  SlamDeviceType model;
  Preferences& box;
  QJsonObject rtkMap;
  State state;
  // The newest search of each side; an older one's answer is dropped.
  int sourceSearch = 0;
  int targetSearch = 0;
};

}  // namespace veyrun
