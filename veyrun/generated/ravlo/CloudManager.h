#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include "generated/ravlo/ViewerError.h"

namespace veyrun {

// Binding of the 29 viewer exports the app uses. The library is loaded on the first call and
// each export is looked up on its own first call, so a missing export fails only its own
// operations. A failed load is kept: every later call gives the same error.
// Not thread-safe: every thread that calls the viewer holds its own binding.
class CloudManager {
 public:
  explicit CloudManager(QString libraryPath);
  CloudManager(const CloudManager&) = delete;
  CloudManager& operator=(const CloudManager&) = delete;

  // Returns when the window has closed.
  [[nodiscard]] ViewerResult<void> apiOpenWindow();
  [[nodiscard]] ViewerResult<void> apiCloseWindow();
  [[nodiscard]] ViewerResult<void> apiClearAllCloud();
  // The pushes copy the payload into a buffer of its exact length for the call. The library
  // answers false while no window runs; callers drop the payload then.
  [[nodiscard]] ViewerResult<bool> apiPushCloudData(const QByteArray& payload);
  [[nodiscard]] ViewerResult<bool> apiPushCompressCloudData(const QByteArray& payload);
  [[nodiscard]] ViewerResult<bool> apiPushPoseData(const QByteArray& payload);
  [[nodiscard]] ViewerResult<bool> apiPushComposeData(const QByteArray& payload);
  // Paths go as UTF-8 with a terminating zero; the length counts the bytes without it.
  [[nodiscard]] ViewerResult<bool> apiSetCachePath(const QString& path);
  [[nodiscard]] ViewerResult<void> apiStartSaveLasData(const QString& path);
  [[nodiscard]] ViewerResult<void> apiStopSaveLasData();
  [[nodiscard]] ViewerResult<bool> apiGetSavaLasDataState();
  [[nodiscard]] ViewerResult<bool> apiSetCloudResolutions(float global, float search);
  [[nodiscard]] ViewerResult<void> apiGetCloudResolutions(float* global, float* search);
  [[nodiscard]] ViewerResult<void> apiGetCurrentPos(float* x, float* y, float* z);
  [[nodiscard]] ViewerResult<void> apiMarkCurrentPos(std::uint32_t id);
  [[nodiscard]] ViewerResult<void> apiSetPointSize(float size);
  [[nodiscard]] ViewerResult<float> apiGetPointSize();
  [[nodiscard]] ViewerResult<void> apiSetRenderCacheSize(int megabytes);
  [[nodiscard]] ViewerResult<int> apiGetRenderCacheSize();
  [[nodiscard]] ViewerResult<void> apiSetColorMode(std::uint32_t mode);
  [[nodiscard]] ViewerResult<std::uint32_t> apiGetColorMode();
  [[nodiscard]] ViewerResult<void> apiSetDimension(std::uint32_t dimension);
  [[nodiscard]] ViewerResult<std::uint32_t> apiGetDimension();
  [[nodiscard]] ViewerResult<void> apiSetRenderMode(std::uint32_t mode);
  [[nodiscard]] ViewerResult<std::uint32_t> apiGetRenderMode();
  [[nodiscard]] ViewerResult<void> apiSetRoamingMode(std::uint32_t mode);
  [[nodiscard]] ViewerResult<std::uint32_t> apiGetRoamingMode();
  [[nodiscard]] ViewerResult<void> apiSetWorkMode(std::uint32_t mode);
  [[nodiscard]] ViewerResult<std::uint32_t> apiGetWorkMode();

  // Positions in the table of bound exports.
  enum class Export : std::uint8_t {
    openWindow,
    closeWindow,
    clearAllCloud,
    pushCloudData,
    pushCompressCloudData,
    pushPoseData,
    pushComposeData,
    setCachePath,
    startSaveLasData,
    stopSaveLasData,
    getSavaLasDataState,
    setCloudResolutions,
    getCloudResolutions,
    getCurrentPos,
    markCurrentPos,
    setPointSize,
    getPointSize,
    setRenderCacheSize,
    getRenderCacheSize,
    setColorMode,
    getColorMode,
    setDimension,
    getDimension,
    setRenderMode,
    getRenderMode,
    setRoamingMode,
    getRoamingMode,
    setWorkMode,
    getWorkMode,
    count,
  };

 private:
  template <class Fn>
  [[nodiscard]] ViewerResult<Fn*> resolve(Export which);
  template <class Fn, class... Args>
  [[nodiscard]] auto call(Export which, Args... args)
      -> ViewerResult<decltype(std::declval<Fn*>()(args...))>;
  [[nodiscard]] ViewerResult<bool> push(Export which, const QByteArray& payload);
  [[nodiscard]] ViewerResult<void> load();

  QLibrary library;
  bool loadTried = false;
  std::optional<Error<ViewerError>> loadError;
  std::array<QFunctionPointer, static_cast<std::size_t>(Export::count)> symbols{};
};

}  // namespace veyrun
