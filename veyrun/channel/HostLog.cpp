#include "channel/HostLog.h"

namespace veyrun {
namespace {

// Not Q_LOGGING_CATEGORY: that category is const, and this one is switched at run time.
QLoggingCategory& category() {
  static QLoggingCategory host("veyrun.host", QtInfoMsg);
  return host;
}

}  // namespace

const QLoggingCategory& hostLog() {
  return category();
}

void setHostLogWriting(bool enabled) {
  // Warnings too: switched off, the host writes nothing of its own.
  category().setEnabled(QtInfoMsg, enabled);
  category().setEnabled(QtWarningMsg, enabled);
}

}  // namespace veyrun
