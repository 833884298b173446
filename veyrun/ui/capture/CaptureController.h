#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/CameraType.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/service/WebDavHelper.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class ToastLayer;

enum class CaptureState { idle, capturing, success, failed };

// What a test shot works with; the references outlive the controller.
struct CaptureDeps {
  TimerSource& timers;
  ToastLayer& toasts;
  // The file service's port and default account (WebDavSettings::fromPreferences).
  WebDavSettings webDav;
  // The app's cache folder; the pictures go to its "snap" folder.
  QString cacheFolder;
  // Opens "/capture"; not awaited.
  std::function<void()> openCapturePage = {};
  // A cached picture above this size is not shown.
  qint64 maxSnapBytes = 20 << 20;
  std::chrono::milliseconds captureSettle{500};
  // How long the spinner stays after the pictures arrived; the feature dialog's panel waits.
  std::chrono::milliseconds downloadedWait{0};
  std::chrono::milliseconds retryWait{500};
  int attempts = 3;
};

// One scanner's test shot: asks its cameras for pictures, fetches them from its file service
// into the cache and lists them for "/capture". The stand-by page makes and registers it; the
// device outlives it. UI thread only.
class CaptureController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the stand-by page makes the test shot")
  Q_PROPERTY(int captureState READ captureStateValue NOTIFY stateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(QStringList imagePaths READ imagePaths NOTIFY stateChanged)
  // One entry per slide: the picture's file URL, or "" for the download-failed box.
  Q_PROPERTY(QStringList slideSources READ slideSources NOTIFY stateChanged)
  Q_PROPERTY(bool hasSlides READ hasSlides NOTIFY stateChanged)

 public:
  static constexpr const char* registryName = "CaptureController";
  // The local cache path of a remote path lies in this folder of the cache.
  static constexpr const char* snapFolder = "snap";

  CaptureController(SlamDevice& device, CaptureDeps deps, QObject* parent = nullptr);

  // The camera a model's test shot asks for; none asks every camera.
  [[nodiscard]] static std::optional<CameraType> cameraFor(SlamDeviceType type);
  // The model's pictures on the file service, in slide order.
  [[nodiscard]] static QStringList snapFilesFor(SlamDeviceType type);
  // Whether a cached picture can be shown: a readable image of at most `maxBytes` that is
  // whole (a JPEG ends with its end marker).
  [[nodiscard]] static bool isShowable(const QString& path, qint64 maxBytes);

  // The whole test shot: capture, the settle wait, the downloads, then "/capture"; a failure
  // is toasted. A shot asked for while one captures is refused.
  Q_INVOKABLE void toCapture();
  [[nodiscard]] OwnedTask<> runToCapture();
  // True for a captured shot; an error holds the text the operator is told.
  [[nodiscard]] OwnedTask<tl::expected<bool, QString>> capture();
  [[nodiscard]] OwnedTask<> downloadImages();
  [[nodiscard]] QStringList getPaths(const QStringList& remotePaths) const;
  // "<cache>/snap/" + the remote path's last segment.
  [[nodiscard]] QString getSnapCacheFile(const QString& remotePath) const;
  // The local path once fetched, none after every attempt failed.
  [[nodiscard]] OwnedTask<std::optional<QString>> download(QString remotePath);

  [[nodiscard]] CaptureState captureState() const { return state.captureState; }
  [[nodiscard]] int captureStateValue() const { return int(state.captureState); }
  [[nodiscard]] bool isLoading() const { return state.isLoading; }
  [[nodiscard]] QStringList imagePaths() const { return state.imagePaths; }
  [[nodiscard]] QStringList slideSources() const { return state.slideSources; }
  [[nodiscard]] bool hasSlides() const { return !state.imagePaths.isEmpty(); }

 signals:
  void stateChanged();

 private:
  struct State {
    CaptureState captureState = CaptureState::idle;
    bool isLoading = false;
    QStringList imagePaths;
    QStringList slideSources;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void setCaptureState(CaptureState next);

  QPointer<SlamDevice> device;
  CaptureDeps deps;
  State state;
};

}  // namespace veyrun
