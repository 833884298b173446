/*
 * Binds the viewer library's C exports at run time and turns a missing library or export into an
 * error value. Each api method names its export and signature and goes through call or push, which
 * ask resolve for the function; resolve has load open the library on first use. The outcome of
 * loading and the functions found are kept in the object, so later calls go almost straight to the
 * library. Numbers for modes pass through unchecked in both directions.
 */
#include "generated/ravlo/CloudManager.h"

#include <cstring>
#include <limits>
#include <memory>

#include <QDir>
#include <QLoggingCategory>

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcBinding, "veyrun.live.viewer")

using Export = CloudManager::Export;

// Indexed by Export, so the names must stand in the order of its members; a swap would call the
// wrong function. The spelling, "Sava" included, is what the library is searched for.
constexpr std::array<const char*, static_cast<std::size_t>(Export::count)> exportNames{
    "apiOpenWindow",          "apiCloseWindow",           "apiClearAllCloud",
    "apiPushCloudData",       "apiPushCompressCloudData", "apiPushPoseData",
    "apiPushComposeData",     "apiSetCachePath",          "apiStartSaveLasData",
    "apiStopSaveLasData",     "apiGetSavaLasDataState",   "apiSetCloudResolutions",
    "apiGetCloudResolutions", "apiGetCurrentPos",         "apiMarkCurrentPos",
    "apiSetPointSize",        "apiGetPointSize",          "apiSetRenderCacheSize",
    "apiGetRenderCacheSize",  "apiSetColorMode",          "apiGetColorMode",
    "apiSetDimension",        "apiGetDimension",          "apiSetRenderMode",
    "apiGetRenderMode",       "apiSetRoamingMode",        "apiGetRoamingMode",
    "apiSetWorkMode",         "apiGetWorkMode",
};

using VoidFn = void();
using PushFn = bool(const std::uint8_t*, int);
using TextFn = bool(const char*, int);
using TextVoidFn = void(const char*, int);
using BoolFn = bool();
using FloatPairFn = bool(float, float);
using FloatOutPairFn = void(float*, float*);
using FloatOutTripleFn = void(float*, float*, float*);
using UintSetFn = void(std::uint32_t);
using UintGetFn = std::uint32_t();
using FloatSetFn = void(float);
using FloatGetFn = float();
using IntSetFn = void(int);
using IntGetFn = int();

}  // namespace

// Only names the file; nothing is loaded until the first call that needs an export.
CloudManager::CloudManager(QString libraryPath) : library(std::move(libraryPath)) {}

ViewerResult<void> CloudManager::load() {
  // Loading is tried once per object. A failure is logged that one time and its error returned to
  // each later call, so a library put in place afterwards needs a new CloudManager.
  if (!loadTried) {
    loadTried = true;
    // Never through the search path: only the copy at the configured absolute path.
    if (QDir::isRelativePath(library.fileName())) {
      loadError =
          Error<ViewerError>{ViewerError::libraryMissing,
                             QStringLiteral("not an absolute path: %1").arg(library.fileName())};
      qCWarning(lcBinding).noquote() << "viewer library not loaded:" << loadError->detail;
    } else if (!library.load()) {
      loadError = Error<ViewerError>{ViewerError::libraryMissing, library.errorString()};
      qCWarning(lcBinding).noquote() << "viewer library not loaded:" << loadError->detail;
    }
  }
  if (loadError) return tl::unexpected(*loadError);
  return {};
}

template <class Fn>
ViewerResult<Fn*> CloudManager::resolve(Export which) {
  if (auto loaded = load(); !loaded) return tl::unexpected(loaded.error());
  // A reference into the table, so a function found now is stored for the next call. One that was
  // not found stays null and is looked up again.
  QFunctionPointer& symbol = symbols[static_cast<std::size_t>(which)];
  if (!symbol) symbol = library.resolve(exportNames[static_cast<std::size_t>(which)]);
  if (!symbol) {
    return failure(
        ViewerError::exportMissing,
        QStringLiteral("%1 not found in %2")
            .arg(QLatin1String(exportNames[static_cast<std::size_t>(which)]), library.fileName()));
  }
  // Nothing checks this cast: Fn must match the export's real signature, or the call has undefined
  // behaviour.
  return reinterpret_cast<Fn*>(symbol);
}

// The result type follows from Fn: a void export gives ViewerResult<void>, one returning int gives
// ViewerResult<int>. An error means that the export was not called.
template <class Fn, class... Args>
auto CloudManager::call(Export which, Args... args)
    -> ViewerResult<decltype(std::declval<Fn*>()(args...))> {
  using R = decltype(std::declval<Fn*>()(args...));
  const ViewerResult<Fn*> fn = resolve<Fn>(which);
  if (!fn) return tl::unexpected(fn.error());
  if constexpr (std::is_void_v<R>) {
    (*fn)(args...);
    return {};
  } else {
    return (*fn)(args...);
  }
}

ViewerResult<bool> CloudManager::push(Export which, const QByteArray& payload) {
  // Resolved before the size check, so a missing library is reported even for a payload that is
  // too large.
  const ViewerResult<PushFn*> fn = resolve<PushFn>(which);
  if (!fn) return tl::unexpected(fn.error());
  // The export counts in a signed 32-bit length.
  if (payload.size() > std::numeric_limits<int>::max()) {
    qCWarning(lcBinding) << "payload of" << payload.size() << "bytes too large to push";
    // Given as false, not as an error, so callers see it just like a false from the library. The
    // largest size that passes is 2147483647 bytes.
    return false;
  }
  const auto size = static_cast<std::size_t>(payload.size());
  // The library reads from a copy that is freed when this method returns, so it must be done with
  // the bytes by then. An empty payload still gives a valid pointer, with length 0.
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  std::memcpy(buffer.get(), payload.constData(), size);
  return (*fn)(buffer.get(), static_cast<int>(size));
}

// The call lasts as long as the window's loop, so it must not run on the UI thread.
ViewerResult<void> CloudManager::apiOpenWindow() {
  return call<VoidFn>(Export::openWindow);
}
// Works from another thread and another CloudManager than the one that opened the window, as the
// process holds a single copy of the library.
ViewerResult<void> CloudManager::apiCloseWindow() {
  return call<VoidFn>(Export::closeWindow);
}
ViewerResult<void> CloudManager::apiClearAllCloud() {
  return call<VoidFn>(Export::clearAllCloud);
}

ViewerResult<bool> CloudManager::apiPushCloudData(const QByteArray& payload) {
  return push(Export::pushCloudData, payload);
}
ViewerResult<bool> CloudManager::apiPushCompressCloudData(const QByteArray& payload) {
  return push(Export::pushCompressCloudData, payload);
}
ViewerResult<bool> CloudManager::apiPushPoseData(const QByteArray& payload) {
  return push(Export::pushPoseData, payload);
}
ViewerResult<bool> CloudManager::apiPushComposeData(const QByteArray& payload) {
  return push(Export::pushComposeData, payload);
}

ViewerResult<bool> CloudManager::apiSetCachePath(const QString& path) {
  const QByteArray utf8 = path.toUtf8();  // zero-terminated; size() leaves the zero out
  // The length is in bytes, not characters: "é" counts as 2. The local array keeps the text alive
  // for the whole call.
  return call<TextFn>(Export::setCachePath, utf8.constData(), static_cast<int>(utf8.size()));
}
ViewerResult<void> CloudManager::apiStartSaveLasData(const QString& path) {
  const QByteArray utf8 = path.toUtf8();
  return call<TextVoidFn>(Export::startSaveLasData, utf8.constData(),
                          static_cast<int>(utf8.size()));
}
ViewerResult<void> CloudManager::apiStopSaveLasData() {
  return call<VoidFn>(Export::stopSaveLasData);
}
ViewerResult<bool> CloudManager::apiGetSavaLasDataState() {
  return call<BoolFn>(Export::getSavaLasDataState);
}
ViewerResult<bool> CloudManager::apiSetCloudResolutions(float global, float search) {
  return call<FloatPairFn>(Export::setCloudResolutions, global, search);
}
// The library writes through the pointers, so they must be valid during the call. On an error they
// have not been touched.
ViewerResult<void> CloudManager::apiGetCloudResolutions(float* global, float* search) {
  return call<FloatOutPairFn>(Export::getCloudResolutions, global, search);
}
ViewerResult<void> CloudManager::apiGetCurrentPos(float* x, float* y, float* z) {
  return call<FloatOutTripleFn>(Export::getCurrentPos, x, y, z);
}
ViewerResult<void> CloudManager::apiMarkCurrentPos(std::uint32_t id) {
  return call<UintSetFn>(Export::markCurrentPos, id);
}
ViewerResult<void> CloudManager::apiSetPointSize(float size) {
  return call<FloatSetFn>(Export::setPointSize, size);
}
ViewerResult<float> CloudManager::apiGetPointSize() {
  return call<FloatGetFn>(Export::getPointSize);
}
// Sent as given; the cap for render levels is applied earlier, in
// CloudEnginManager::setRenderLevel.
ViewerResult<void> CloudManager::apiSetRenderCacheSize(int megabytes) {
  return call<IntSetFn>(Export::setRenderCacheSize, megabytes);
}
ViewerResult<int> CloudManager::apiGetRenderCacheSize() {
  return call<IntGetFn>(Export::getRenderCacheSize);
}
ViewerResult<void> CloudManager::apiSetColorMode(std::uint32_t mode) {
  return call<UintSetFn>(Export::setColorMode, mode);
}
// The bare number from the library; CloudEnginManager turns it into an enumeration member through
// readBack.
ViewerResult<std::uint32_t> CloudManager::apiGetColorMode() {
  return call<UintGetFn>(Export::getColorMode);
}
ViewerResult<void> CloudManager::apiSetDimension(std::uint32_t dimension) {
  return call<UintSetFn>(Export::setDimension, dimension);
}
ViewerResult<std::uint32_t> CloudManager::apiGetDimension() {
  return call<UintGetFn>(Export::getDimension);
}
ViewerResult<void> CloudManager::apiSetRenderMode(std::uint32_t mode) {
  return call<UintSetFn>(Export::setRenderMode, mode);
}
ViewerResult<std::uint32_t> CloudManager::apiGetRenderMode() {
  return call<UintGetFn>(Export::getRenderMode);
}
ViewerResult<void> CloudManager::apiSetRoamingMode(std::uint32_t mode) {
  return call<UintSetFn>(Export::setRoamingMode, mode);
}
ViewerResult<std::uint32_t> CloudManager::apiGetRoamingMode() {
  return call<UintGetFn>(Export::getRoamingMode);
}
// Expects the number of an EWorkMode member, which CloudEnginManager makes with valueOf.
ViewerResult<void> CloudManager::apiSetWorkMode(std::uint32_t mode) {
  return call<UintSetFn>(Export::setWorkMode, mode);
}
ViewerResult<std::uint32_t> CloudManager::apiGetWorkMode() {
  return call<UintGetFn>(Export::getWorkMode);
}

}  // namespace veyrun
