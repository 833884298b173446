/*
 * Carries one projection file from a started job to the scanner over WebDAV. start begins a chain
 * of attempts that ask for the project path; the first usable path goes to write, which checks it,
 * serialises the config, uploads it and lists the folder for the log. pending says whether a
 * result is still owed, and generation lets a resumed coroutine notice that a start or stop has
 * replaced it.
 */
#include "ui/slam/control/OrientedFileWriter.h"

#include <QStringList>

#include "app/Messages.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString orientedFileTag = QStringLiteral("SlamPageControl");
const QString orientedFileOperation = QStringLiteral("setRtkConfig");

}  // namespace

OrientedFileWriter::OrientedFileWriter(TimerSource& timers, ToastLayer& toasts,
                                       WebDavSettings webDav, OrientedFileRetry retry,
                                       QObject* parent)
    : QObject(parent), timers(timers), toasts(toasts), webDav(std::move(webDav)), retry(retry) {}

OrientedFileWriter::~OrientedFileWriter() {
  // The timer callback captures this, so it must not fire after destruction.
  if (retryTimer) timers.cancel(*retryTimer);
}

void OrientedFileWriter::start(QPointer<SlamDevice> device, RtkProjectionConfig config) {
  // Ends an earlier write without a toast, so at most one write is pending.
  stop(false);
  pending = true;
  ++generation;
  static_cast<void>(attempt(std::move(device), std::move(config), 1));
}

void OrientedFileWriter::stop(bool tell) {
  if (retryTimer) timers.cancel(*retryTimer);
  retryTimer.reset();
  ++generation;
  // Tested before pending is cleared, so a finished write is not reported as failed.
  if (pending && tell) fail(QStringLiteral("the scanner's link dropped before the write"));
  pending = false;
}

OwnedTask<> OrientedFileWriter::attempt(QPointer<SlamDevice> device, RtkProjectionConfig config,
                                        int number) {
  // Remembered before the wait. If start or stop ran meanwhile the numbers differ and this attempt
  // ends without touching the newer write's state.
  const int mine = generation;
  if (!device || !device->isConnected()) {
    fail(QStringLiteral("the scanner is not connected"));
    co_return;
  }
  const std::optional<QString> path = co_await device->getCurrentProjectPath();
  if (mine != generation) co_return;
  if (path && !path->isEmpty()) {
    co_await write(device, std::move(config), *path);
    co_return;
  }
  // Attempts count from 1, so with the defaults the 60th empty answer fails, after 59 waits of one
  // second plus the time of the answers.
  if (number >= retry.maxAttempts) {
    fail(QStringLiteral("no project path after %1 attempts").arg(number));
    co_return;
  }
  retryTimer = timers.startSingleShot(retry.interval, [this, device, config, number] {
    retryTimer.reset();
    static_cast<void>(attempt(device, config, number + 1));
  });
}

OwnedTask<> OrientedFileWriter::write(QPointer<SlamDevice> device, RtkProjectionConfig config,
                                      QString path) {
  const int mine = generation;
  const auto target = OrientedFileTarget::of(path);
  if (!target) {
    fail(QStringLiteral("refused project path \"%1\"").arg(path));
    co_return;
  }
  const auto bytes = config.toConfigString();
  if (!bytes) {
    fail(bytes.error());
    co_return;
  }
  // The account goes only to this scanner's own address.
  const auto client = WebDavHelper::sdcard(device->ip(), webDav);
  const auto written = co_await client->upload(*bytes, target->file);
  if (mine != generation) co_return;
  if (!written) {
    fail(QStringLiteral("PUT %1 failed: %2").arg(target->file, written.error().detail));
    co_return;
  }
  // The upload is what counts: from here a dropped link is no longer toasted, and a failed listing
  // is only logged.
  pending = false;
  const auto listing = co_await client->ls(target->folder);
  if (!listing) {
    LogUtils::e(orientedFileTag, orientedFileOperation, listing.error().detail);
    co_return;
  }
  QStringList names;
  for (const auto& entry : *listing) names << entry.path;
  LogUtils::i(orientedFileTag, orientedFileOperation, names.join(QStringLiteral(", ")));
}

void OrientedFileWriter::fail(const QString& why) {
  pending = false;
  LogUtils::e(orientedFileTag, orientedFileOperation, QStringLiteral("oriented.txt: ") + why);
  toasts.showToast(
      Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!")));
}

}  // namespace veyrun
