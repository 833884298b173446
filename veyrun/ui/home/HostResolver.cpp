#include "ui/home/HostResolver.h"

#include <memory>

#include <QHostInfo>
#include <QObject>

#include <qcoro/qcorosignal.h>

#include "ui/home/LookupDone.h"

namespace veyrun {

QCoro::Task<HostLookup> QtHostResolver::lookup(QString name) {
  // Shared with Qt's callback, which may come after this frame went (a destroyed app).
  auto done = std::make_shared<LookupDone>();
  auto info = std::make_shared<QHostInfo>();
  QHostInfo::lookupHost(name, done.get(), [done, info](const QHostInfo& answer) {
    *info = answer;
    done->finished = true;
    emit done->ended();
  });
  if (!done->finished) co_await qCoro(done.get(), &LookupDone::ended);
  if (info->error() != QHostInfo::NoError) {
    co_return tl::unexpected(
        HostLookupFailure{.kind = HostLookupFailure::Kind::socket, .message = info->errorString()});
  }
  co_return info->addresses();
}

}  // namespace veyrun
