/*
 * Drives the viewer library for the app from the UI thread and runs the two workers beside it.
 * init sends the stored settings through the manager's own binding and starts the worker threads
 * only once all were taken. From then on payloads and chunks are queued to the data worker, and a
 * window request to the window worker, whose end comes back through onPreviewDone. windowOpen,
 * used on the UI thread alone, covers the whole time from request to end and decides whether a
 * close is repeated. The destructor waits for both threads before the workers are destroyed.
 */
#include "generated/ravlo/CloudEnginManager.h"

#include "generated/ravlo/ViewerCacheFolder.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "generated/ravlo/SlamDataWorker.h"
#include "generated/ravlo/SlamWindowsWorker.h"

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcViewer, "veyrun.live.viewer")

constexpr int megabytesPerLevel = 32;
// Past this the wait for the workers at exit is logged, once.
constexpr qint64 threadStopMs = 5000;
// How often a close is asked again until the window has closed.
constexpr int closeRetryMs = 100;

template <class E>
std::uint32_t valueOf(E member) {
  return static_cast<std::uint32_t>(member);
}

// Reads one of the library's enumerations back through its checked conversion.
template <class E, class Getter>
ViewerResult<E> readBack(Getter&& getter) {
  // An error from the getter is passed on as it is; only a number that was really read reaches the
  // conversion.
  const ViewerResult<std::uint32_t> value = getter();
  if (!value) return tl::unexpected(value.error());
  return fromValue<E>(*value);
}

}  // namespace

// The binding takes its path from the member, since the parameter of the same name has been moved
// from by then. This needs settings declared before cloud.
CloudEnginManager::CloudEnginManager(ViewerSettings settings, Preferences& preferences,
                                     QObject* parent)
    : QObject(parent),
      settings(std::move(settings)),
      preferences(preferences),
      cloud(this->settings.libraryPath) {
  dataThread.setObjectName("slam_data");
  windowsThread.setObjectName("slam_windows");
  closeRetry.setInterval(closeRetryMs);
  // Ticks until onPreviewDone has cleared windowOpen. Its result is dropped, as the next tick
  // simply asks again.
  connect(&closeRetry, &QTimer::timeout, this, [this] {
    if (!windowOpen) {
      closeRetry.stop();
      return;
    }
    (void)cloud.apiCloseWindow();
  });
}

CloudEnginManager::~CloudEnginManager() {
  stopWorkers();
}

ViewerResult<void> CloudEnginManager::init() {
  const std::optional<QString> stored = preferences.text(globalPreviewKey);
  // Only the stored text "false" turns the preview off; a missing entry or any other text leaves
  // it on.
  const bool enabled = !(stored && *stored == QLatin1String("false"));
  ViewerResult<void> done =
      isGlobalPreviewEnabled().and_then([&](bool current) -> ViewerResult<void> {
        // The mode is sent, and with it the preference written, only when the library's differs.
        return current == enabled ? ViewerResult<void>{} : setGlobalPreviewEnabled(enabled);
      });
  // Each step runs only if the one before succeeded, so the first error is the one reported.
  if (done) done = sendResolutions();
  if (done) done = setCachePath();
  if (done) {
    // With level 8 stored, a cache of 256 MB gives 256 / 32 = 8 and nothing is sent, while 128 MB
    // gives 4 and level 8 is applied again. A stored level of 64 is capped at 2047 MB, which reads
    // back as 63, so it is sent on every init.
    const ViewerResult<int> size = getRenderCacheSize();
    const ViewerResult<int> level = getRenderLevel();
    if (!size) {
      done = tl::unexpected(size.error());
    } else if (!level) {
      done = tl::unexpected(level.error());
    } else if (*size / megabytesPerLevel != *level) {
      // Re-applies a stored level; with none stored the level is the library's own.
      done = setRenderLevel(*level);
    }
  }
  if (!done) {
    // Kept so that pushData, decodeData and openPreview can report why there are no workers.
    initError = done.error();
    qCWarning(lcViewer).noquote() << "viewer not initialised:" << done.error().detail;
    return done;
  }
  if (!dataWorker) startWorkers();  // a second init only re-applies the settings
  return {};
}

ViewerResult<void> CloudEnginManager::setGlobalPreviewEnabled(bool enabled) {
  const EWorkMode mode = enabled ? EWorkMode::eFullCloud : EWorkMode::ePartialCloud;
  ViewerResult<void> sent = cloud.apiSetWorkMode(valueOf(mode));
  // Stored only after the library took the mode, so a failed call leaves the old preference in
  // place.
  if (sent) preferences.setText(globalPreviewKey, enabled ? "true" : "false");
  return sent;
}

ViewerResult<bool> CloudEnginManager::isGlobalPreviewEnabled() {
  return readBack<EWorkMode>([this] { return cloud.apiGetWorkMode(); }).map([](EWorkMode mode) {
    return mode == EWorkMode::eFullCloud;
  });
}

ViewerResult<void> CloudEnginManager::setRenderLevel(int level) {
  // Multiplied in 64 bits so that no int level can overflow before the clamp. Level 10 gives 320
  // MB, level 100 gives 3200 and is cut to 2047, and a negative level gives 0.
  const auto megabytes =
      std::clamp<qint64>(qint64{level} * megabytesPerLevel, 0, maxRenderCacheSize);
  ViewerResult<void> sent = cloud.apiSetRenderCacheSize(static_cast<int>(megabytes));
  if (sent) preferences.setText(renderLevelKey, QString::number(level));
  return sent;
}

std::optional<int> CloudEnginManager::storedRenderLevel() const {
  const std::optional<QString> stored = preferences.text(renderLevelKey);
  if (!stored) return std::nullopt;
  bool ok = false;
  const int level = stored->toInt(&ok);
  // Text that is not a whole number is logged and treated as no stored level, so getRenderLevel
  // falls back to the library.
  if (!ok) {
    qCWarning(lcViewer).noquote() << "ignoring stored" << renderLevelKey << *stored;
    return std::nullopt;
  }
  return level;
}

ViewerResult<int> CloudEnginManager::getRenderLevel() {
  if (const std::optional<int> stored = storedRenderLevel()) return *stored;
  // Whole division drops the rest: a cache of 100 MB reads as level 3.
  return cloud.apiGetRenderCacheSize().map([](int size) { return size / megabytesPerLevel; });
}

ViewerResult<int> CloudEnginManager::getRenderCacheSize() {
  return cloud.apiGetRenderCacheSize();
}

ViewerResult<void> CloudEnginManager::setRenderCacheSize(int megabytes) {
  return cloud.apiSetRenderCacheSize(megabytes);
}

ViewerResult<float> CloudEnginManager::pointSize() {
  return cloud.apiGetPointSize();
}

ViewerResult<void> CloudEnginManager::setPointSize(float size) {
  return cloud.apiSetPointSize(size);
}

ViewerResult<void> CloudEnginManager::setViewDimension(ViewDimension dimension) {
  const EDimension value = dimension == ViewDimension::threeDimensional ? EDimension::eDimension3D
                                                                        : EDimension::eDimension2D;
  ViewerResult<void> sent = cloud.apiSetDimension(valueOf(value));
  // Updated only on success, so viewDimension does not report a dimension that could not be sent.
  if (sent) cachedDimension = dimension;
  return sent;
}

ViewerResult<ViewDimension> CloudEnginManager::getViewDimension() {
  return readBack<EDimension>([this] { return cloud.apiGetDimension(); }).map([](EDimension value) {
    return value == EDimension::eDimension2D ? ViewDimension::twoDimensional
                                             : ViewDimension::threeDimensional;
  });
}

// A failed read is not remembered, so the next call asks the library again.
ViewerResult<ViewDimension> CloudEnginManager::viewDimension() {
  if (cachedDimension) return *cachedDimension;
  ViewerResult<ViewDimension> read = getViewDimension();
  if (read) cachedDimension = *read;
  return read;
}

ViewerResult<void> CloudEnginManager::setRoamingMode(RoamingMode mode) {
  const ERoamingMode value =
      mode == RoamingMode::follow ? ERoamingMode::eRoamingFollow : ERoamingMode::eRoamingManual;
  return cloud.apiSetRoamingMode(valueOf(value));
}

ViewerResult<RoamingMode> CloudEnginManager::getRoamingMode() {
  return readBack<ERoamingMode>([this] { return cloud.apiGetRoamingMode(); })
      .map([](ERoamingMode value) {
        return value == ERoamingMode::eRoamingFollow ? RoamingMode::follow : RoamingMode::manual;
      });
}

ViewerResult<bool> CloudEnginManager::isFollowMode() {
  return getRoamingMode().map([](RoamingMode mode) { return mode == RoamingMode::follow; });
}

// Reads the mode from the library each time and sends the opposite one; if the read fails, nothing
// is sent.
ViewerResult<void> CloudEnginManager::switchFollowMode() {
  return getRoamingMode().and_then([this](RoamingMode mode) {
    return setRoamingMode(mode == RoamingMode::follow ? RoamingMode::manual : RoamingMode::follow);
  });
}

ViewerResult<void> CloudEnginManager::setRenderMode(RenderMode mode) {
  const ERenderMode value =
      mode == RenderMode::xray ? ERenderMode::eRenderModeXRAY : ERenderMode::eRenderModeNormal;
  return cloud.apiSetRenderMode(valueOf(value));
}

ViewerResult<RenderMode> CloudEnginManager::getRenderMode() {
  return readBack<ERenderMode>([this] { return cloud.apiGetRenderMode(); })
      .map([](ERenderMode value) {
        return value == ERenderMode::eRenderModeXRAY ? RenderMode::xray : RenderMode::normal;
      });
}

ViewerResult<void> CloudEnginManager::setColorMode(ColorMode mode) {
  // ColorMode lists the library's members in the library's order.
  return cloud.apiSetColorMode(static_cast<std::uint32_t>(mode));
}

ViewerResult<ColorMode> CloudEnginManager::getColorMode() {
  return readBack<EColorMode>([this] { return cloud.apiGetColorMode(); }).map([](EColorMode value) {
    // The plain cast holds only while both enumerations list their members in the same order;
    // readBack has already checked the number.
    return static_cast<ColorMode>(value);
  });
}

ViewerResult<void> CloudEnginManager::sendResolutions() {
  // Both resolutions go out in one call, so a change of one sends the other again. The library's
  // bool answer is dropped: only a call that could not be made counts as an error.
  return cloud.apiSetCloudResolutions(globalResolution, searchResolution).map([](bool) {});
}

ViewerResult<void> CloudEnginManager::setSearchResolutions(double resolution) {
  // Kept even if the call then fails, so a later init sends the new value.
  searchResolution = static_cast<float>(resolution);
  return sendResolutions();
}

ViewerResult<double> CloudEnginManager::getSearchResolutions() {
  // Overwrites both members with the library's values, so the next sendResolutions repeats the
  // global one as it was read here. If the call cannot be made, both stay as they were.
  ViewerResult<void> read = cloud.apiGetCloudResolutions(&globalResolution, &searchResolution);
  if (!read) return tl::unexpected(read.error());
  return static_cast<double>(searchResolution);
}

// Only the first call in the process looks at settings.cacheFolder; later calls, even from another
// manager, reuse the folder made then.
ViewerResult<void> CloudEnginManager::setCachePath() {
  // One folder for this process, held until it ends: the library is loaded once per process.
  static const ViewerCacheFolder own(QDir(settings.cacheFolder).filePath("cloud"));
  // Without a folder of its own the library keeps to its private temporary one.
  if (own.path().isEmpty()) return {};
  return cloud.apiSetCachePath(own.path()).map([](bool) {});
}

ViewerResult<void> CloudEnginManager::setMarkPoint(int id) {
  return cloud.apiMarkCurrentPos(static_cast<std::uint32_t>(id));
}

Point3D CloudEnginManager::getCurrentPos() {
  return findCurrentPos().value_or(Point3D{});
}

std::optional<Point3D> CloudEnginManager::findCurrentPos() {
  // Start at zero, so that if the library writes nothing the result is the origin and not stray
  // values.
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  const ViewerResult<void> read = cloud.apiGetCurrentPos(&x, &y, &z);
  if (!read) {
    qCWarning(lcViewer).noquote() << "current position unavailable:" << read.error().detail;
    return std::nullopt;
  }
  return Point3D{x, y, z};
}

ViewerResult<void> CloudEnginManager::startSaveLasData(const QString& path) {
  return cloud.apiStartSaveLasData(path);
}

ViewerResult<void> CloudEnginManager::stopSaveLasData() {
  return cloud.apiStopSaveLasData();
}

ViewerResult<bool> CloudEnginManager::isSavingLasData() {
  return cloud.apiGetSavaLasDataState();
}

ViewerResult<void> CloudEnginManager::clear() {
  if (!dataPushed) return {};
  dataPushed = false;
  return cloud.apiClearAllCloud();
}

ViewerResult<void> CloudEnginManager::workersReady() const {
  // Running workers count for more than an error kept from some init. Without workers that error
  // is returned, and notReady is left for the time before init.
  if (dataWorker) return {};
  if (initError) return tl::unexpected(*initError);
  return failure(ViewerError::notReady, QStringLiteral("viewer workers not started"));
}

ViewerResult<void> CloudEnginManager::pushData(SlamAlgData data) {
  if (ViewerResult<void> ready = workersReady(); !ready) return ready;
  // Set when the payload is queued, before the worker has handled it; clear relies on this flag to
  // skip a needless call.
  dataPushed = true;
  // Success means queued, not taken by the library. The plain worker pointer holds because the
  // worker is destroyed only after its thread has stopped.
  QMetaObject::invokeMethod(
      dataWorker.get(),
      [worker = dataWorker.get(), data = std::move(data)] { worker->pushData(data); },
      Qt::QueuedConnection);
  return {};
}

ViewerResult<void> CloudEnginManager::decodeData(QByteArray chunk) {
  if (ViewerResult<void> ready = workersReady(); !ready) return ready;
  // Uses the same queue as restartStream, so chunks and clean-ups reach the splitter in the order
  // they were asked for.
  QMetaObject::invokeMethod(
      dataWorker.get(),
      [worker = dataWorker.get(), chunk = std::move(chunk)] { worker->decodeData(chunk); },
      Qt::QueuedConnection);
  return {};
}

QCoro::Task<ViewerResult<void>> CloudEnginManager::openPreview() {
  if (ViewerResult<void> ready = workersReady(); !ready) co_return ready;
  // The window worker handles nothing while its window runs: a second request would only
  // open another window after this one closes.
  if (windowOpen) co_return failure(ViewerError::windowOpen, QStringLiteral("window already open"));
  // Set at the request, before any window exists, so that a close during the start is already
  // repeated by the timer.
  windowOpen = true;
  // An earlier close is forgotten before the request is queued. Done later, this could wipe out a
  // close meant for the new window.
  windowsWorker->forgetClose();
  QMetaObject::invokeMethod(
      windowsWorker.get(), [worker = windowsWorker.get()] { worker->openPreview(); },
      Qt::QueuedConnection);
  // The worker's end reaches this object through the UI thread's event loop, so the signal cannot
  // fire before the wait has begun. An empty text means the window ran.
  const QString failed = co_await qCoro(this, &CloudEnginManager::previewClosed);
  if (!failed.isEmpty()) co_return veyrun::failure(ViewerError::windowFailed, failed);
  co_return ViewerResult<void>{};
}

// Returns the result of the first request only: success does not mean that the window has closed,
// which previewClosed tells.
ViewerResult<void> CloudEnginManager::closeWindow() {
  if (windowOpen && windowsWorker) {
    // The library ignores a close while its window is not yet running.
    windowsWorker->askClose();
    closeRetry.start();
  }
  return cloud.apiCloseWindow();
}

void CloudEnginManager::onPreviewDone(const QString& failed) {
  // The state is reset before the signal, since code that resumes inside the emit may call
  // openPreview at once and must not be refused.
  windowOpen = false;
  closeRetry.stop();
  emit previewClosed(failed);
  // The next window starts with an empty receive buffer.
  restartStream();
}

void CloudEnginManager::restartStream() {
  if (!dataWorker) return;
  QMetaObject::invokeMethod(
      dataWorker.get(), [worker = dataWorker.get()] { worker->cleanup(); }, Qt::QueuedConnection);
}

void CloudEnginManager::startWorkers() {
  dataWorker = std::make_unique<SlamDataWorker>(settings.libraryPath);
  dataWorker->moveToThread(&dataThread);
  // With this object as receiver, texts from the data thread are delivered on the UI thread, so
  // messages is touched there alone. Both connections are made before the threads start, so no
  // signal is missed.
  connect(dataWorker.get(), &SlamDataWorker::jsonMessage, this,
          [this](const QString& text) { messages.add(text); });
  windowsWorker = std::make_unique<SlamWindowsWorker>(settings.libraryPath);
  windowsWorker->moveToThread(&windowsThread);
  connect(windowsWorker.get(), &SlamWindowsWorker::openPreviewDone, this,
          &CloudEnginManager::onPreviewDone);
  dataThread.start();
  windowsThread.start();
}

void CloudEnginManager::stopWorkers() {
  closeRetry.stop();
  if (windowsWorker) windowsWorker->askClose();
  if (windowOpen) (void)cloud.apiCloseWindow();
  // quit ends a thread's event loop only after the running handler returns, so the window's thread
  // stays until its window has closed. Both are told before either wait, so they wind down
  // together. For threads that were not started, quit does nothing and wait returns at once.
  dataThread.quit();
  windowsThread.quit();
  // Never cut off: a thread ended by force unwinds through the library's handlers and
  // aborts the process. The window closes however long it takes; it is asked again meanwhile,
  // since a close that met it still starting had no effect.
  QElapsedTimer waiting;
  waiting.start();
  bool told = false;
  for (QThread* thread : {&windowsThread, &dataThread}) {
    while (!thread->wait(closeRetryMs)) {
      // windowOpen stays true here, because onPreviewDone needs the event loop that this wait
      // blocks. The close is therefore repeated after each 100 ms wait that runs out.
      if (windowOpen) (void)cloud.apiCloseWindow();
      // One clock covers both threads: the warning comes after about 50 waits of 100 ms in total
      // and names the thread being waited for then.
      if (!told && waiting.elapsed() >= threadStopMs) {
        told = true;
        qCWarning(lcViewer).noquote() << thread->objectName() << "still running after"
                                      << threadStopMs << "ms; waiting for the viewer to close";
      }
    }
  }
}

}  // namespace veyrun
