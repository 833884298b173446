// Test double of the viewer library: the 29 exports the app binds, each recording its call
// with the calling thread's name and its arguments. Getters return scripted values, set
// through fakeScript, and apiOpenWindow blocks until apiCloseWindow. Built once whole and
// once without apiOpenWindow and the point-size exports (FAKE_PARTIAL).
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

struct FakeState {
  std::mutex mutex;
  std::condition_variable closed;
  bool closeRequested = false;
  // As the library: a close while no window runs has no effect.
  bool windowRunning = false;
  std::string log;
  std::map<std::string, std::int64_t> values;
};

FakeState& state() {
  static FakeState instance;
  return instance;
}

std::string threadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

template <class... Args>
void record(const char* call, const Args&... args) {
  std::ostringstream line;
  line << threadName() << ' ' << call;
  ((line << ' ' << args), ...);
  line << '\n';
  const std::lock_guard lock(state().mutex);
  state().log += line.str();
}

std::int64_t value(const char* key, std::int64_t fallback) {
  const std::lock_guard lock(state().mutex);
  const auto it = state().values.find(key);
  return it == state().values.end() ? fallback : it->second;
}

void setValue(const char* key, std::int64_t v) {
  const std::lock_guard lock(state().mutex);
  state().values[key] = v;
}

std::string text(const char* path, int length) {
  // The recorded text stops at the zero, so a wrong length shows next to it.
  return std::string(path) + '|' + std::to_string(length) + '|' + std::to_string(std::strlen(path));
}

}  // namespace

// Test controls.
extern "C" void fakeReset() {
  const std::lock_guard lock(state().mutex);
  state().log.clear();
  state().values.clear();
  state().closeRequested = false;
  state().windowRunning = false;
}
extern "C" void fakeScript(const char* key, std::int64_t v) {
  setValue(key, v);
}
// Copies the call log (one "thread call args" line per call); returns its full length.
extern "C" int fakeCallLog(char* buffer, int capacity) {
  const std::lock_guard lock(state().mutex);
  const auto size = static_cast<int>(state().log.size());
  if (buffer && capacity > 0) {
    const int n = std::min(size, capacity - 1);
    std::memcpy(buffer, state().log.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
  }
  return size;
}

#ifndef FAKE_PARTIAL
extern "C" void apiOpenWindow() {
  record("apiOpenWindow");
  std::unique_lock lock(state().mutex);
  state().windowRunning = true;
  // Bounded so that a failing test cannot hang the run.
  state().closed.wait_for(lock, std::chrono::seconds(30), [] { return state().closeRequested; });
  state().closeRequested = false;
  state().windowRunning = false;
}
#endif
extern "C" void apiCloseWindow() {
  record("apiCloseWindow");
  const std::lock_guard lock(state().mutex);
  if (!state().windowRunning) return;
  state().closeRequested = true;
  state().closed.notify_all();
}
extern "C" void apiClearAllCloud() {
  record("apiClearAllCloud");
}

extern "C" bool apiPushCloudData(const std::uint8_t* buffer, int size) {
  record("apiPushCloudData", size, static_cast<int>(size > 0 ? buffer[0] : 0));
  return true;
}
extern "C" bool apiPushCompressCloudData(const std::uint8_t* buffer, int size) {
  record("apiPushCompressCloudData", size, static_cast<int>(size > 0 ? buffer[0] : 0));
  return true;
}
extern "C" bool apiPushPoseData(const std::uint8_t* buffer, int size) {
  record("apiPushPoseData", size, static_cast<int>(size > 0 ? buffer[0] : 0));
  return true;
}
extern "C" bool apiPushComposeData(const std::uint8_t* buffer, int size) {
  record("apiPushComposeData", size, static_cast<int>(size > 0 ? buffer[0] : 0));
  return true;
}

extern "C" bool apiSetCachePath(const char* path, int length) {
  record("apiSetCachePath", text(path, length));
  return true;
}
extern "C" void apiStartSaveLasData(const char* path, int length) {
  record("apiStartSaveLasData", text(path, length));
}
extern "C" void apiStopSaveLasData() {
  record("apiStopSaveLasData");
}
extern "C" bool apiGetSavaLasDataState() {
  record("apiGetSavaLasDataState");
  return value("lasState", 0) != 0;
}

extern "C" bool apiSetCloudResolutions(float global, float search) {
  record("apiSetCloudResolutions", global, search);
  return true;
}
extern "C" void apiGetCloudResolutions(float* global, float* search) {
  record("apiGetCloudResolutions");
  *global = static_cast<float>(value("globalResolutionMilli", 2000)) / 1000.0f;
  *search = static_cast<float>(value("searchResolutionMilli", 250)) / 1000.0f;
}
extern "C" void apiGetCurrentPos(float* x, float* y, float* z) {
  record("apiGetCurrentPos");
  // Millimetres a test may script; the defaults are the fixed answer older tests expect.
  *x = static_cast<float>(value("posXMilli", 1500)) / 1000.0f;
  *y = static_cast<float>(value("posYMilli", -2000)) / 1000.0f;
  *z = static_cast<float>(value("posZMilli", 3250)) / 1000.0f;
}
extern "C" void apiMarkCurrentPos(std::uint32_t id) {
  record("apiMarkCurrentPos", id);
}

#ifndef FAKE_PARTIAL
extern "C" void apiSetPointSize(float size) {
  record("apiSetPointSize", size);
}
extern "C" float apiGetPointSize() {
  record("apiGetPointSize");
  return 3.0f;
}
#endif

extern "C" void apiSetRenderCacheSize(int size) {
  record("apiSetRenderCacheSize", size);
  setValue("renderCacheSize", size);
}
extern "C" int apiGetRenderCacheSize() {
  record("apiGetRenderCacheSize");
  return static_cast<int>(value("renderCacheSize", 64));
}

// Each mode reads back what was last set, or the scripted value.
namespace {

void setMode(const char* call, const char* key, std::uint32_t v) {
  record(call, v);
  setValue(key, v);
}

std::uint32_t getMode(const char* call, const char* key) {
  record(call);
  return static_cast<std::uint32_t>(value(key, 0));
}

}  // namespace

extern "C" void apiSetColorMode(std::uint32_t v) {
  setMode("apiSetColorMode", "colorMode", v);
}
extern "C" std::uint32_t apiGetColorMode() {
  return getMode("apiGetColorMode", "colorMode");
}
extern "C" void apiSetDimension(std::uint32_t v) {
  setMode("apiSetDimension", "dimension", v);
}
extern "C" std::uint32_t apiGetDimension() {
  return getMode("apiGetDimension", "dimension");
}
extern "C" void apiSetRenderMode(std::uint32_t v) {
  setMode("apiSetRenderMode", "renderMode", v);
}
extern "C" std::uint32_t apiGetRenderMode() {
  return getMode("apiGetRenderMode", "renderMode");
}
extern "C" void apiSetRoamingMode(std::uint32_t v) {
  setMode("apiSetRoamingMode", "roamingMode", v);
}
extern "C" std::uint32_t apiGetRoamingMode() {
  return getMode("apiGetRoamingMode", "roamingMode");
}
extern "C" void apiSetWorkMode(std::uint32_t v) {
  setMode("apiSetWorkMode", "workMode", v);
}
extern "C" std::uint32_t apiGetWorkMode() {
  return getMode("apiGetWorkMode", "workMode");
}
