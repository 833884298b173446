/*
 * Passes the work page's viewer calls to the engine and turns its results into plain values.
 * Setters log a failure and return normally, so the caller is not told; getters log it and return
 * an empty optional. hasPushedSinceClear is handed through as it is.
 */
#include "ui/slam/EngineWorkPageViewer.h"

#include <QDebug>

#include "generated/ravlo/CloudEnginManager.h"

namespace veyrun {
namespace {

template <class T>
void logFailure(const char* what, const ViewerResult<T>& result) {
  if (!result) qWarning().noquote() << "work page viewer:" << what << result.error().detail;
}

// Copies the value out of a success; a failure is logged under `what` and becomes nullopt.
template <class T>
std::optional<T> answerOf(const char* what, const ViewerResult<T>& result) {
  logFailure(what, result);
  return result ? std::optional<T>(*result) : std::nullopt;
}

}  // namespace

void EngineWorkPageViewer::clear() {
  logFailure("clear", engine.clear());
}

bool EngineWorkPageViewer::hasPushedSinceClear() const {
  return engine.hasPushedSinceClear();
}

void EngineWorkPageViewer::setMarkPoint(int index) {
  logFailure("mark", engine.setMarkPoint(index));
}

void EngineWorkPageViewer::setRoamingMode(RoamingMode mode) {
  logFailure("roaming mode", engine.setRoamingMode(mode));
}

std::optional<RoamingMode> EngineWorkPageViewer::roamingMode() {
  return answerOf("roaming mode", engine.getRoamingMode());
}

void EngineWorkPageViewer::setViewDimension(ViewDimension dimension) {
  logFailure("dimension", engine.setViewDimension(dimension));
}

std::optional<ViewDimension> EngineWorkPageViewer::viewDimension() {
  return answerOf("dimension", engine.getViewDimension());
}

}  // namespace veyrun
