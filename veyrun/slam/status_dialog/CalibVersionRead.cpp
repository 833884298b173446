/*
 * Reads the version in a loop made of a coroutine and a timer: start launches readOnce, which ends
 * with an answer or arms a single shot that calls start again. The flags stopped and reading and
 * the retry handle let at most one read or one pending retry exist.
 */
#include "slam/status_dialog/CalibVersionRead.h"

#include <QPointer>

#include "slam/controllers/SlamDevice.h"
#include "slam/helper/SlamCalibTool.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun::work {
namespace {

constexpr std::chrono::milliseconds calibRetryAfter{2000};

}  // namespace

CalibVersionRead::CalibVersionRead(SlamDevice& device, SlamCalibTool& tool, TimerSource& timers,
                                   QObject* parent)
    : QObject(parent), device(device), tool(tool), timers(timers) {}

CalibVersionRead::~CalibVersionRead() {
  stop();
}

QString CalibVersionRead::textOf(qint64 currentVersion) {
  return currentVersion > 0 ? QString::number(currentVersion) : QStringLiteral("None");
}

void CalibVersionRead::start() {
  if (stopped || reading || retry) return;
  if (device.sn.value_or(QString()).isEmpty()) return;
  detach(readOnce());
}

void CalibVersionRead::stop() {
  stopped = true;
  if (retry) timers.cancel(*retry);
  retry.reset();
}

OwnedTask<> CalibVersionRead::readOnce() {
  reading = true;
  const QString serial = device.sn.value_or(QString());
  const auto answer = co_await tool.read(CalibTarget::of(device), serial);
  reading = false;
  // stop may have run during the wait; without this test a failed read would arm a new timer after
  // the close.
  if (stopped) co_return;
  if (answer) {
    const QString next = textOf(answer->record.currentVersion);
    if (next != versionText) {
      versionText = next;
      emit changed();
    }
    co_return;
  }
  LogUtils::i(QStringLiteral("SlamStatusDialog"), QStringLiteral("getCalibState"),
              serial + QStringLiteral(" ") + answer.error().detail);
  retry = timers.startSingleShot(calibRetryAfter, [this] {
    // The handle goes first, because start returns at once while retry is set and the loop would
    // end here.
    retry.reset();
    start();
  });
}

}  // namespace veyrun::work
