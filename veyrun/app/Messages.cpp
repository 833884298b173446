/*
 * Keeps one process-wide lookup and one loader behind a shared mutex. Text requests and loads copy
 * the installed object under the lock, then use it after the lock is released.
 */
#include "app/Messages.h"

#include <mutex>

namespace veyrun {
namespace {
std::mutex messagesMutex;
std::shared_ptr<const MessageLookup>& installedLookup() {
  static std::shared_ptr<const MessageLookup> lookup;
  return lookup;
}
Messages::Loader& installedLoader() {
  static Messages::Loader loader;
  return loader;
}
}  // namespace

void Messages::install(std::shared_ptr<const MessageLookup> lookup) {
  std::lock_guard lock(messagesMutex);
  installedLookup() = std::move(lookup);
}

void Messages::installLoader(Loader loader) {
  std::lock_guard lock(messagesMutex);
  installedLoader() = std::move(loader);
}

QString Messages::text(const QString& key, const QString& english) {
  return text(key, english, {});
}

QString Messages::text(const QString& key, const QString& english, const QVariantList& args) {
  std::shared_ptr<const MessageLookup> lookup;
  {
    // The copied pointer keeps the catalogue alive during `find`, even if `install` replaces it
    // meanwhile.
    std::lock_guard lock(messagesMutex);
    lookup = installedLookup();
  }
  if (lookup) {
    if (auto found = lookup->find(key, args)) return *found;
  }
  return english;
}

QCoro::Task<> Messages::load(SupportedLocale locale) {
  Loader loader;
  {
    // The loader must start unlocked: the mutex isn't recursive, so a loader calling `install`
    // would otherwise deadlock.
    std::lock_guard lock(messagesMutex);
    loader = installedLoader();
  }
  if (loader) co_await loader(std::move(locale));
}

}  // namespace veyrun
