#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "app/Preferences.h"
#include "generated/ravlo/CloudManager.h"
#include "generated/ravlo/ViewModes.h"
#include "generated/ravlo/ViewerEnums.h"
#include "generated/ravlo/ViewerSettings.h"
#include "slam/src/protocol/SlamAlgData.h"
#include "utils/Observable.h"

namespace veyrun {

class SlamDataWorker;
class SlamWindowsWorker;

// The app's one facade of the viewer library. Setters and getters run on the UI thread with
// its own binding; live data goes to the "slam_data" thread and the blocking window loop to
// "slam_windows", each with a binding of its own. Every operation fails with the library's
// load error when the library is missing, and with exportMissing when only its export is.
// UI thread only.
class CloudEnginManager : public QObject {
  Q_OBJECT

 public:
  // Preference keys.
  static constexpr auto globalPreviewKey = "PointCloud.isGlobalPreviewEnabled";
  static constexpr auto renderLevelKey = "PointCloud.renderLevel";
  // The library counts its cache in signed 32-bit bytes: 2048 MB would overflow it.
  static constexpr int maxRenderCacheSize = 2047;

  CloudEnginManager(ViewerSettings settings, Preferences& preferences, QObject* parent = nullptr);
  // Closes an open window and stops both threads (bounded wait).
  ~CloudEnginManager() override;

  // Applies the stored preferences and the resolutions and cache path to the library, then
  // starts both worker threads. On failure nothing is started.
  [[nodiscard]] ViewerResult<void> init();

  [[nodiscard]] ViewerResult<void> setGlobalPreviewEnabled(bool enabled);
  [[nodiscard]] ViewerResult<bool> isGlobalPreviewEnabled();
  // Sends level × 32 (MB, at most maxRenderCacheSize) and stores the level as given.
  [[nodiscard]] ViewerResult<void> setRenderLevel(int level);
  // The stored level, else the library's cache size / 32.
  [[nodiscard]] ViewerResult<int> getRenderLevel();
  [[nodiscard]] ViewerResult<int> getRenderCacheSize();
  [[nodiscard]] ViewerResult<void> setRenderCacheSize(int megabytes);

  [[nodiscard]] ViewerResult<float> pointSize();
  [[nodiscard]] ViewerResult<void> setPointSize(float size);

  [[nodiscard]] ViewerResult<void> setViewDimension(ViewDimension dimension);
  [[nodiscard]] ViewerResult<ViewDimension> getViewDimension();
  // Read from the library on the first call only.
  [[nodiscard]] ViewerResult<ViewDimension> viewDimension();

  [[nodiscard]] ViewerResult<void> setRoamingMode(RoamingMode mode);
  [[nodiscard]] ViewerResult<RoamingMode> getRoamingMode();
  [[nodiscard]] ViewerResult<bool> isFollowMode();
  [[nodiscard]] ViewerResult<void> switchFollowMode();

  [[nodiscard]] ViewerResult<void> setRenderMode(RenderMode mode);
  [[nodiscard]] ViewerResult<RenderMode> getRenderMode();
  [[nodiscard]] ViewerResult<void> setColorMode(ColorMode mode);
  [[nodiscard]] ViewerResult<ColorMode> getColorMode();

  [[nodiscard]] ViewerResult<void> setSearchResolutions(double resolution);
  [[nodiscard]] ViewerResult<double> getSearchResolutions();

  [[nodiscard]] ViewerResult<void> setMarkPoint(int id);
  // Never fails: errors are logged and give (0, 0, 0).
  [[nodiscard]] Point3D getCurrentPos();
  // The same read, none when the library cannot give a position.
  [[nodiscard]] std::optional<Point3D> findCurrentPos();

  [[nodiscard]] ViewerResult<void> startSaveLasData(const QString& path);
  [[nodiscard]] ViewerResult<void> stopSaveLasData();
  [[nodiscard]] ViewerResult<bool> isSavingLasData();

  // Drops all points, only when something was pushed since the last clear.
  [[nodiscard]] ViewerResult<void> clear();
  [[nodiscard]] bool hasPushedSinceClear() const { return dataPushed; }
  // Hands a payload to the "slam_data" thread; notReady before init has started it.
  [[nodiscard]] ViewerResult<void> pushData(SlamAlgData data);
  // Hands a chunk of the relay's byte stream to the "slam_data" thread's splitter.
  [[nodiscard]] ViewerResult<void> decodeData(QByteArray chunk);
  // The chunks handed after this start a new stream: a frame the old one left half received
  // is dropped, in order with the chunks before it.
  void restartStream();

  // Opens the viewer window on "slam_windows" and completes when it has closed; afterwards
  // the splitter's buffer is emptied. windowOpen while a window is open.
  [[nodiscard]] QCoro::Task<ViewerResult<void>> openPreview();
  // Asks the open window to close; the window loop runs on another thread. A close asked
  // before the window has started, or while it starts, still ends it: it is asked again
  // until the window has closed.
  [[nodiscard]] ViewerResult<void> closeWindow();

  // One text per JSON frame the splitter decoded.
  [[nodiscard]] Broadcast<QString>& msgStream() { return messages; }

 signals:
  // The window opened by openPreview has closed; failure is empty when it ran.
  void previewClosed(const QString& failure);

 private:
  [[nodiscard]] ViewerResult<void> sendResolutions();
  [[nodiscard]] ViewerResult<void> setCachePath();
  [[nodiscard]] std::optional<int> storedRenderLevel() const;
  [[nodiscard]] ViewerResult<void> workersReady() const;
  void startWorkers();
  void stopWorkers();
  void onPreviewDone(const QString& failure);

  ViewerSettings settings;
  Preferences& preferences;
  CloudManager cloud;
  float globalResolution = 2.0f;
  float searchResolution = 0.25f;
  bool dataPushed = false;
  bool windowOpen = false;
  std::optional<ViewDimension> cachedDimension;
  std::optional<Error<ViewerError>> initError;
  Broadcast<QString> messages;

  QThread dataThread;
  QThread windowsThread;
  QTimer closeRetry;
  // Live on their threads; destroyed here once those have stopped.
  std::unique_ptr<SlamDataWorker> dataWorker;
  std::unique_ptr<SlamWindowsWorker> windowsWorker;
};

}  // namespace veyrun
