#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

class CloudEnginManager;
class Preferences;

// The point-cloud display settings: the viewer's global preview and render level through its
// binding, the live-data hub's publish flag (in memory, off at every start), and the hidden row
// of that flag, shown and hidden by five quick taps and remembered under "isShowPointCloud".
// UI thread only; the viewer binding and the preferences outlive it.
class PointCloudSettingsController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the general settings for their point-cloud page")
  Q_PROPERTY(bool cloudPreviewEnabled READ cloudPreviewEnabled NOTIFY stateChanged)
  Q_PROPERTY(int renderLevel READ renderLevel NOTIFY stateChanged)
  Q_PROPERTY(bool globalPreviewEnabled READ globalPreviewEnabled NOTIFY stateChanged)
  Q_PROPERTY(bool isShowPointCloud READ isShowPointCloud NOTIFY stateChanged)
  Q_PROPERTY(QString cloudPreviewLabel READ cloudPreviewLabel CONSTANT)

 public:
  static constexpr auto showPointCloudKey = "isShowPointCloud";
  static constexpr int minimumLevel = 1;
  static constexpr int maximumLevel = 4;
  static constexpr qint64 tapWindowMs = 500;
  static constexpr int tapsToToggle = 5;

  // `nowMs`: milliseconds since the epoch.
  PointCloudSettingsController(CloudEnginManager& viewer, Preferences& preferences,
                               std::function<qint64()> nowMs, QObject* parent = nullptr);

  // Reads the viewer's mode and level, the hub's flag and the row's preference.
  void onInit();

  [[nodiscard]] bool cloudPreviewEnabled() const { return state.cloudPreview; }
  [[nodiscard]] int renderLevel() const { return state.renderLevel; }
  [[nodiscard]] bool globalPreviewEnabled() const { return state.globalPreview; }
  [[nodiscard]] bool isShowPointCloud() const { return state.showPointCloud; }
  [[nodiscard]] QString cloudPreviewLabel() const;

  // Whole levels; the slider's value is cut to an integer first.
  Q_INVOKABLE void setRenderLevel(double level);
  Q_INVOKABLE void setGlobalPreviewEnabled(bool enabled);
  // The publish switch.
  Q_INVOKABLE void onChanged(bool enabled);
  // A tap on the empty area at the bottom.
  Q_INVOKABLE void onTap();

 signals:
  void stateChanged();

 private:
  struct State {
    bool cloudPreview = false;
    int renderLevel = 2;
    bool globalPreview = false;
    bool showPointCloud = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  CloudEnginManager& viewer;
  Preferences& preferences;
  std::function<qint64()> nowMs;
  State state;
  int tapCount = 0;
  qint64 lastTapTime = 0;
};

}  // namespace veyrun
