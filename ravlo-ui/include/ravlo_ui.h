// The viewer library's whole C interface. Every export may be called from any thread; no
// exception crosses it: a failure is false or 0 plus one line on standard output.
#ifndef RAVLO_UI_H
#define RAVLO_UI_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

// The library is built with hidden visibility; only these names leave it.
#define RAVLO_UI_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// One mark, 24 bytes: position with w = 1.0, colour bytes in b, g, r, a order, caller's id.
typedef struct TMarkPoint {
  float x;
  float y;
  float z;
  float w;
  uint8_t b;
  uint8_t g;
  uint8_t r;
  uint8_t a;
  uint32_t id;
} TMarkPoint;

typedef enum EDimension { eDimension3D = 0, eDimension2D = 1 } EDimension;
typedef enum ERoamingMode { eRoamingFollow = 0, eRoamingManual = 1 } ERoamingMode;
typedef enum EWorkMode { eFullCloud = 0, ePartialCloud = 1 } EWorkMode;
typedef enum ERenderMode { eRenderModeNormal = 0, eRenderModeXRAY = 1 } ERenderMode;
typedef enum EColorMode {
  eColorModeTrueColor = 0,
  eColorModeElevation = 1,
  eColorModeIntensity = 2
} EColorMode;

// Opens the viewer window and blocks the calling thread until it closes. Returns at once
// (one log line) when a window already runs or no display or GL 4.3 core context exists.
RAVLO_UI_EXPORT void apiOpenWindow(void);
// Orders the running window closed; no effect while none runs.
RAVLO_UI_EXPORT void apiCloseWindow(void);

// Pushes copy the payload during the call. Each returns false while no window runs and
// when the payload does not decode (one failure line).
RAVLO_UI_EXPORT bool apiPushCloudData(const uint8_t* buffer, int32_t size);
RAVLO_UI_EXPORT bool apiPushCompressCloudData(const uint8_t* buffer, int32_t size);
RAVLO_UI_EXPORT bool apiPushPoseData(const uint8_t* buffer, int32_t size);
RAVLO_UI_EXPORT bool apiPushComposeData(const uint8_t* buffer, int32_t size);

RAVLO_UI_EXPORT void apiResetView(void);
RAVLO_UI_EXPORT void apiResetGlobalView(void);

RAVLO_UI_EXPORT void apiSetPointSize(float size);
RAVLO_UI_EXPORT float apiGetPointSize(void);
RAVLO_UI_EXPORT void apiSetDimension(uint32_t dimension);
RAVLO_UI_EXPORT uint32_t apiGetDimension(void);
RAVLO_UI_EXPORT void apiSetRoamingMode(uint32_t mode);
RAVLO_UI_EXPORT uint32_t apiGetRoamingMode(void);
RAVLO_UI_EXPORT void apiSetWorkMode(int32_t mode);
RAVLO_UI_EXPORT int32_t apiGetWorkMode(void);
RAVLO_UI_EXPORT void apiSetRenderMode(uint32_t mode);
RAVLO_UI_EXPORT uint32_t apiGetRenderMode(void);
RAVLO_UI_EXPORT void apiSetColorMode(uint32_t mode);
RAVLO_UI_EXPORT uint32_t apiGetColorMode(void);

RAVLO_UI_EXPORT void apiMarkCurrentPos(uint32_t id);
RAVLO_UI_EXPORT void apiGetCurrentPos(float* x, float* y, float* z);
// False when no mark has the id, and before the first window.
RAVLO_UI_EXPORT bool apiRemoveMarkPoint(int32_t id);
// True when at least one mark has the id (it turns orange, the others yellow).
RAVLO_UI_EXPORT bool apiHighLightMarkPoint(int32_t id);
// A copy owned by the library, valid until the next call; null (count untouched) before
// the first window.
RAVLO_UI_EXPORT TMarkPoint* apiGetMarkPoints(uint32_t* count);
RAVLO_UI_EXPORT void apiSetMarkPointSize(float size);
RAVLO_UI_EXPORT float apiGetMarkPointSize(void);

// False (nothing stored) while no window runs.
RAVLO_UI_EXPORT bool apiSetCloudResolutions(float global, float search);
// Writes nothing while no window runs.
RAVLO_UI_EXPORT void apiGetCloudResolutions(float* global, float* search);
// Megabytes of out-of-core points kept for display.
RAVLO_UI_EXPORT void apiSetRenderCacheSize(int32_t megabytes);
RAVLO_UI_EXPORT int32_t apiGetRenderCacheSize(void);

RAVLO_UI_EXPORT bool apiGetSavaLasDataState(void);
RAVLO_UI_EXPORT void apiStartSaveLasData(const char* path, int32_t length);
RAVLO_UI_EXPORT void apiStopSaveLasData(void);

// Stores exactly length bytes as the cache root; true when the running window's searcher
// took it, false otherwise (also while no window runs).
RAVLO_UI_EXPORT bool apiSetCachePath(const char* path, int32_t length);
RAVLO_UI_EXPORT void apiClearAllCloud(void);

#ifdef __cplusplus
}
#endif

#endif  // RAVLO_UI_H
