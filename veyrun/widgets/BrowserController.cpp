/*
 * Checks a text address and hands it to the opener, keeping only the last outcome. canOpen() and
 * open() share one check, so they agree on what counts as a web address.
 */
#include "widgets/BrowserController.h"

#include <QLoggingCategory>

#include "widgets/UrlOpener.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(browserLog, "veyrun.widgets.browser")

QUrl webAddress(const QString& text) {
  // Strict parsing rejects malformed text instead of repairing it. Each refusal returns an empty
  // QUrl, which is what the callers test for.
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return {};
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return {};
  return url;
}
}  // namespace

BrowserController::BrowserController(UrlOpener& opener, QString url, QString title, QObject* parent)
    : QObject(parent), opener(opener), address(std::move(url)), pageTitle(std::move(title)) {}

bool BrowserController::canOpen() const {
  return !webAddress(address).isEmpty();
}

void BrowserController::open() {
  const QUrl url = webAddress(address);
  Outcome next = Outcome::failed;
  if (url.isEmpty()) {
    // The factory edition has no agreement pages: an empty address is expected.
    if (!address.isEmpty()) qCWarning(browserLog) << "not a web address, not opened:" << address;
  } else if (opener.open(url)) {
    next = Outcome::opened;
  } else {
    qCWarning(browserLog) << "no browser took" << url.toString();
  }
  // Both properties share this signal; a second failure in a row changes neither, so it emits
  // nothing.
  if (next == state) return;
  state = next;
  Q_EMIT openedChanged();
}

}  // namespace veyrun
