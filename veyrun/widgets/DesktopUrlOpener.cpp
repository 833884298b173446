/*
 * Passes the address to QDesktopServices and returns its answer unchanged.
 */
#include "widgets/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace veyrun {

bool DesktopUrlOpener::open(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

}  // namespace veyrun
