/*
 * Logs the name of each named route pushed, and its redacted argument under a separate logging
 * category; pops and unnamed routes leave no line.
 */
#include "route/RouteGuard.h"

#include <QLoggingCategory>

#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(guardLog, "veyrun.route.guard")
}

void RouteGuard::didPush(const Route& route, const Route*) {
  if (!route.isNamed()) return;
  LogUtils::i(QStringLiteral("Navigator"), QStringLiteral("push"),
              QStringLiteral("跳转页面：") + route.name);
  qCInfo(guardLog).noquote() << "Navigator:settings->" + argumentText(route.argument);
}

void RouteGuard::didPop(const Route&, const Route*) {}

}  // namespace veyrun
