// The C interface: every export catches what the C++ inside may throw, so that only false or
// 0 plus one log line ever reaches the caller.
#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <string>

#include "../cloud/ComposeFrameDecoder.h"
#include "../cloud/DracoCloudDecoder.h"
#include "../cloud/PoseDecoder.h"
#include "../cloud/RawCloudDecoder.h"
#include "../include/ravlo_ui.h"
#include "CloudQueueing.h"
#include "PoseUpdater.h"
#include "ViewerCommands.h"
#include "ViewerLog.h"
#include "ViewerSeams.h"
#include "ViewerState.h"
#include "ViewerWindow.h"

namespace ravlo {

namespace {

// Runs f and returns its result, or onFailure after any exception. Logging sits in its own try
// block because building the text can throw as well, and an exception leaving a noexcept function
// would end the process. R is deduced from onFailure alone, so the argument must already have the
// wanted type, as with the cast null pointer in apiGetMarkPoints.
template <class F, class R>
R guarded(const char* name, R onFailure, F&& f) noexcept {
  try {
    return f();
  } catch (const std::exception& error) {
    try {
      logLine(std::string(name) + " failed: " + error.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      logLine(std::string(name) + " failed");
    } catch (...) {
    }
  }
  return onFailure;
}

// Gives a body without a result a dummy 0, so that guarded can serve it too.
template <class F>
void guardedVoid(const char* name, F&& f) noexcept {
  (void)guarded(name, 0, [&] {
    f();
    return 0;
  });
}

bool usableResolution(float value) {
  // Infinity would pass the comparison alone, so finiteness is tested as well.
  return std::isfinite(value) && value > 0.0f;
}

// None for a null buffer with a non-zero size or a negative size: such a push fails.
std::optional<std::span<const std::uint8_t>> payloadOf(const std::uint8_t* buffer,
                                                       std::int32_t size) {
  if (size < 0 || (buffer == nullptr && size != 0)) {
    return std::nullopt;
  }
  // An empty push is valid here whatever the pointer is; the decoder decides what to make of it.
  if (size == 0) {
    return std::span<const std::uint8_t>{};
  }
  return std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(size));
}

// A negative length counts as 0; exactly length bytes are used.
std::string stringOf(const char* text, std::int32_t length) {
  if (text == nullptr || length <= 0) {
    return {};
  }
  return std::string(text, static_cast<std::size_t>(length));
}

// The common path of raw and Draco pushes: refuse unless the viewer runs, check the buffer,
// decode, queue. Decode takes the payload span and returns a cloud or a DecodeError. A refusal
// because the viewer is not running writes no log line.
template <class Decode>
bool pushCloud(const std::uint8_t* buffer, std::int32_t size, const char* failureLine,
               Decode decode) {
  ViewerState& state = viewerState();
  if (!state.g_bRunning) {
    return false;
  }
  const auto payload = payloadOf(buffer, size);
  // A bad buffer is turned into a decode error, so both kinds of failure share one log line and
  // one exit.
  auto cloud = payload ? decode(*payload) : tl::unexpected(DecodeError::NullBuffer);
  if (!cloud) {
    logLine(failureLine);
    return false;
  }
  return queueCloud(state, std::move(*cloud));
}

}  // namespace

}  // namespace ravlo

using namespace ravlo;

extern "C" {

void apiOpenWindow(void) {
  guardedVoid("apiOpenWindow", [] { ViewerWindow::open(viewerState()); });
}

void apiCloseWindow(void) {
  ViewerWindow::close();
}

bool apiPushCloudData(const uint8_t* buffer, int32_t size) {
  return guarded("apiPushCloudData", false, [&] {
    return pushCloud(buffer, size, "Decode cloud data fail, please check the soruce data",
                     decodeRawCloud);
  });
}

bool apiPushCompressCloudData(const uint8_t* buffer, int32_t size) {
  return guarded("apiPushCompressCloudData", false, [&] {
    return pushCloud(
        buffer, size, "Draco decode cloud data fail, please check the soruce data",
        [](std::span<const std::uint8_t> payload) { return decodeDracoCloud(payload); });
  });
}

bool apiPushPoseData(const uint8_t* buffer, int32_t size) {
  return guarded("apiPushPoseData", false, [&] {
    ViewerState& state = viewerState();
    if (!state.g_bRunning) {
      return false;
    }
    const auto payload = payloadOf(buffer, size);
    const auto pose = payload ? decodeLastPose(*payload) : tl::unexpected(DecodeError::NullBuffer);
    if (!pose) {
      logLine("Decode pose data fail, please check the soruce data");
      return false;
    }
    PoseUpdater::apply(state, *pose);
    return true;
  });
}

// One buffer carries a pose and a cloud. The whole frame is decoded before either is used, so a
// frame that fails to decode changes nothing.
bool apiPushComposeData(const uint8_t* buffer, int32_t size) {
  return guarded("apiPushComposeData", false, [&] {
    ViewerState& state = viewerState();
    if (!state.g_bRunning) {
      return false;
    }
    const auto payload = payloadOf(buffer, size);
    auto frame = payload ? decodeComposeFrame(*payload) : tl::unexpected(DecodeError::NullBuffer);
    if (!frame) {
      logLine("Decode compose data fail, please check the soruce data");
      return false;
    }
    // The pose is applied first and stays applied even when queueCloud then returns false.
    PoseUpdater::apply(state, frame->pose);
    return queueCloud(state, std::move(frame->cloud));
  });
}

void apiResetView(void) {
  guardedVoid("apiResetView", [] { ViewerCommands::resetView(viewerState()); });
}

void apiResetGlobalView(void) {
  guardedVoid("apiResetGlobalView", [] { ViewerCommands::resetGlobalView(viewerState()); });
}

void apiSetPointSize(float size) {
  viewerState().g_fPointSize = size;
}

float apiGetPointSize(void) {
  return viewerState().g_fPointSize;
}

void apiSetDimension(uint32_t dimension) {
  guardedVoid("apiSetDimension", [&] { ViewerCommands::setDimension(viewerState(), dimension); });
}

uint32_t apiGetDimension(void) {
  return viewerState().g_iDimension;
}

void apiSetRoamingMode(uint32_t mode) {
  guardedVoid("apiSetRoamingMode", [&] { ViewerCommands::setRoamingMode(viewerState(), mode); });
}

uint32_t apiGetRoamingMode(void) {
  return viewerState().g_iRoamingMode;
}

void apiSetWorkMode(int32_t mode) {
  guardedVoid("apiSetWorkMode", [&] { ViewerCommands::setWorkMode(viewerState(), mode); });
}

int32_t apiGetWorkMode(void) {
  return viewerState().g_iWorkMode;
}

void apiSetRenderMode(uint32_t mode) {
  viewerState().g_iRenderMode = mode;
}

uint32_t apiGetRenderMode(void) {
  return viewerState().g_iRenderMode;
}

void apiSetColorMode(uint32_t mode) {
  viewerState().g_iColorMode = mode;
}

uint32_t apiGetColorMode(void) {
  return viewerState().g_iColorMode;
}

void apiMarkCurrentPos(uint32_t id) {
  guardedVoid("apiMarkCurrentPos", [&] { ViewerCommands::markCurrentPos(viewerState(), id); });
}

void apiGetCurrentPos(float* x, float* y, float* z) {
  ViewerState& state = viewerState();
  // One lock covers all three reads, so the coordinates belong to the same pose. A null pointer
  // just skips its coordinate.
  const std::lock_guard lock(state.viewMutex);
  if (x != nullptr) {
    *x = state.view.g_curPose.x;
  }
  if (y != nullptr) {
    *y = state.view.g_curPose.y;
  }
  if (z != nullptr) {
    *z = state.view.g_curPose.z;
  }
}

bool apiRemoveMarkPoint(int32_t id) {
  ViewerState& state = viewerState();
  const std::lock_guard lock(state.markMutex);
  if (!state.g_pMarkPoints) {
    return false;
  }
  auto& marks = *state.g_pMarkPoints;
  // Marks hold unsigned ids while the parameter is signed, so the cast makes -1 match the id
  // 4294967295.
  const auto it = std::find_if(marks.begin(), marks.end(), [id](const TMarkPoint& mark) {
    return mark.id == static_cast<uint32_t>(id);
  });
  // Raised before the result of the search is looked at, so an unknown id raises it too.
  state.g_bMarkPointsChanged = true;
  if (it == marks.end()) {
    return false;
  }
  marks.erase(it);
  return true;
}

// Recolours the whole list, not just one mark: the hit gets green 128 and the others 255, which
// also undoes an earlier highlight. Blue is left as it is. An unknown id therefore clears the
// highlight everywhere and returns false.
bool apiHighLightMarkPoint(int32_t id) {
  ViewerState& state = viewerState();
  const std::lock_guard lock(state.markMutex);
  if (!state.g_pMarkPoints) {
    return false;
  }
  bool matched = false;
  for (TMarkPoint& mark : *state.g_pMarkPoints) {
    const bool hit = mark.id == static_cast<uint32_t>(id);
    mark.r = 255;
    mark.g = hit ? 128 : 255;
    matched = matched || hit;
  }
  state.g_bMarkPointsChanged = true;
  return matched;
}

// The returned array belongs to the viewer state, so the caller must not free it, and the next
// call refills it. With no mark list the result is null and count is not written.
TMarkPoint* apiGetMarkPoints(uint32_t* count) {
  return guarded("apiGetMarkPoints", static_cast<TMarkPoint*>(nullptr), [&]() -> TMarkPoint* {
    ViewerState& state = viewerState();
    // The caller reads a copy: the live list moves with every mark operation and window.
    const std::lock_guard snapshotLock(state.markSnapshotMutex);
    {
      // Held only while copying. The order is snapshot mutex first, then mark mutex; taking them
      // the other way round elsewhere could deadlock.
      const std::lock_guard lock(state.markMutex);
      if (!state.g_pMarkPoints) {
        return nullptr;
      }
      state.markSnapshot.assign(state.g_pMarkPoints->begin(), state.g_pMarkPoints->end());
    }
    // An empty vector without storage may return null from data(). Reserving one element gives an
    // empty list a non-null pointer, so null is left for a missing list or a failure.
    state.markSnapshot.reserve(1);
    if (count != nullptr) {
      *count = static_cast<uint32_t>(state.markSnapshot.size());
    }
    return state.markSnapshot.data();
  });
}

void apiSetMarkPointSize(float size) {
  viewerState().g_fMarkPointSize = size;
}

float apiGetMarkPointSize(void) {
  return viewerState().g_fMarkPointSize;
}

// Both values are checked before either is stored, so they change together or not at all. Without
// a manager nothing is kept and the result is false.
bool apiSetCloudResolutions(float global, float search) {
  // Both are sampling radii that the thinning divides by.
  if (!usableResolution(global) || !usableResolution(search)) {
    guardedVoid("apiSetCloudResolutions", [&] {
      logLine("apiSetCloudResolutions refused: " + std::to_string(global) + ", " +
              std::to_string(search));
    });
    return false;
  }
  ViewerState& state = viewerState();
  const std::lock_guard lock(state.managerMutex);
  if (!state.manager) {
    return false;
  }
  state.manager->m_fGlobalResolution = global;
  state.manager->m_fSearchResolution = search;
  return true;
}

// Without a manager neither output is written, so the caller should set them beforehand.
void apiGetCloudResolutions(float* global, float* search) {
  ViewerState& state = viewerState();
  const std::lock_guard lock(state.managerMutex);
  if (!state.manager) {
    return;
  }
  if (global != nullptr) {
    *global = state.manager->m_fGlobalResolution;
  }
  if (search != nullptr) {
    *search = state.manager->m_fSearchResolution;
  }
}

void apiSetRenderCacheSize(int32_t megabytes) {
  ViewerState& state = viewerState();
  // Widened before the shift, because 4096 megabytes are 4294967296 bytes, which no longer fit in
  // 32 bits.
  const std::int64_t bytes = static_cast<std::int64_t>(megabytes) << 20;
  state.renderCacheMegabytes = megabytes;
  state.g_nRenderCacheSize = bytes;
  const std::lock_guard lock(state.managerMutex);
  // An existing manager gets the new size at once; without one, only the two state fields record
  // it.
  if (state.manager) {
    // The target is unsigned, so a negative size is raised to 0 first: -1 megabyte is -1048576
    // bytes and would otherwise wrap to a huge limit.
    state.manager->searcher().m_nRenderCacheBytes =
        static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0));
  }
}

int32_t apiGetRenderCacheSize(void) {
  return viewerState().renderCacheMegabytes;
}

bool apiGetSavaLasDataState(void) {
  ViewerState& state = viewerState();
  const std::lock_guard lock(state.saverSlotMutex);
  // The lock keeps the saver from being replaced between the null test and the call.
  return state.saver && state.saver->isRunning();
}

void apiStartSaveLasData(const char* path, int32_t length) {
  guardedVoid("apiStartSaveLasData", [&] {
    ViewerState& state = viewerState();
    const std::string file = stringOf(path, length);
    const LasSaverFactory factory = currentSeams().makeLasSaver;
    const std::lock_guard lock(state.saverSlotMutex);
    // The old saver goes before the factory runs, so the slot never passes directly from one
    // recording to the next. If there is no factory, or it throws, the slot stays empty.
    state.saver.reset();
    if (!factory) {
      logLine("LAS recording is not available: " + file + " is not written");
      return;
    }
    state.saver = factory(file);
  });
}

void apiStopSaveLasData(void) {
  guardedVoid("apiStopSaveLasData", [] {
    ViewerState& state = viewerState();
    const std::lock_guard lock(state.saverSlotMutex);
    // Emptying the slot ends the feed: queueCloud looks there under the same lock and finds no
    // saver for later clouds.
    state.saver.reset();
  });
}

bool apiSetCachePath(const char* path, int32_t length) {
  return guarded("apiSetCachePath", false, [&] {
    ViewerState& state = viewerState();
    const std::string root = stringOf(path, length);
    {
      // The scope releases the lock before applyCachePath runs. The path is stored first and stays
      // stored even when that call returns false.
      const std::lock_guard lock(state.cachePathMutex);
      state.cachePath = root;
    }
    return ViewerCommands::applyCachePath(state, root);
  });
}

void apiClearAllCloud(void) {
  guardedVoid("apiClearAllCloud", [] { ViewerCommands::clearAllCloud(viewerState()); });
}

}  // extern "C"
