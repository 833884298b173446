/*
 * Finds DNS-SD services through the Avahi daemon and reports them with serviceFound and
 * serviceLost. A browse connects a client if there is none and starts a service browser; a new
 * announcement starts a resolver, whose answer supplies the port and TXT entries for the signal.
 * Resolvers are kept per name, interface and protocol, while `known` and the lost signal go by
 * name alone. Avahi calls the static callbacks, which forward to the object passed as `self`. The
 * browser and resolvers must be freed before the client they were made from.
 */
#include "slam/service/AvahiDnsSdBrowser.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(dnsSdLog, "veyrun.slam.dnssd")

QString text(const char* value) {
  return value ? QString::fromUtf8(value) : QString();
}

QList<QByteArray> txtEntries(AvahiStringList* txt) {
  QList<QByteArray> entries;
  for (AvahiStringList* entry = txt; entry; entry = avahi_string_list_get_next(entry)) {
    // Copied by length, not up to a zero byte, since TXT entries are binary data.
    entries.append(QByteArray(reinterpret_cast<const char*>(avahi_string_list_get_text(entry)),
                              static_cast<qsizetype>(avahi_string_list_get_size(entry))));
  }
  return entries;
}

}  // namespace

AvahiDnsSdBrowser::AvahiDnsSdBrowser(QObject* parent) : ServiceBrowser(parent) {}

AvahiDnsSdBrowser::~AvahiDnsSdBrowser() {
  // Avahi frees its watches through the poll, which must still exist.
  stop();
  // Must follow stop(): avahi_client_free also frees the client's browsers and resolvers, which
  // their owning pointers would then free again.
  client.reset();
}

Result<void, BrowseError> AvahiDnsSdBrowser::browse(const QString& type) {
  stop();
  if (auto connected = ensureClient(); !connected) return connected;
  // Unspecified interface and protocol mean one service can be announced several times, for
  // example over IPv4 and IPv6. The null domain selects the default one.
  browser.reset(avahi_service_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                          type.toUtf8().constData(), nullptr,
                                          static_cast<AvahiLookupFlags>(0), onBrowse, this));
  if (!browser) {
    const QString reason = text(avahi_strerror(avahi_client_errno(client.get())));
    qCWarning(dnsSdLog).noquote() << "DNS-SD browse for" << type << "failed:" << reason;
    return failure(BrowseError::BrowseFailed, reason);
  }
  return {};
}

// Emits no serviceLost for services already found, and keeps the client so that the next browse
// can reuse it.
void AvahiDnsSdBrowser::stop() {
  resolvers.clear();
  browser.reset();
  announced.clear();
  known.clear();
}

Result<void, BrowseError> AvahiDnsSdBrowser::ensureClient() {
  if (client) return {};
  int error = 0;
  // Without the no-fail flag, creation fails when the daemon is not running instead of waiting for
  // it.
  client.reset(
      avahi_client_new(poll.api(), static_cast<AvahiClientFlags>(0), onClientState, this, &error));
  if (!client) {
    const QString reason = text(avahi_strerror(error));
    qCWarning(dnsSdLog).noquote() << "DNS-SD daemon unavailable:" << reason;
    return failure(BrowseError::DaemonUnavailable, reason);
  }
  return {};
}

// Takes the failing client from its argument because Avahi can call this before avahi_client_new
// returns, when the member is still unset.
void AvahiDnsSdBrowser::onClientState(AvahiClient* client, AvahiClientState state, void* self) {
  if (state == AVAHI_CLIENT_FAILURE) {
    static_cast<AvahiDnsSdBrowser*>(self)->clientFailed(avahi_client_errno(client));
  }
}

void AvahiDnsSdBrowser::clientFailed(int error) {
  qCWarning(dnsSdLog).noquote() << "DNS-SD daemon connection lost:" << text(avahi_strerror(error));
  // Avahi is still inside this client's callback: let go of it on a later turn.
  QTimer::singleShot(0, this, [self = QPointer<AvahiDnsSdBrowser>(this)] {
    if (!self) return;
    self->stop();
    self->client.reset();
  });
}

void AvahiDnsSdBrowser::onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface,
                                 AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                                 const char* type, const char* domain, AvahiLookupResultFlags,
                                 void* self) {
  auto* browser = static_cast<AvahiDnsSdBrowser*>(self);
  const Instance instance{text(name), interface, protocol};
  switch (event) {
    case AVAHI_BROWSER_NEW:
      browser->added(instance, type, domain);
      break;
    case AVAHI_BROWSER_REMOVE:
      browser->removed(instance);
      break;
    case AVAHI_BROWSER_FAILURE:
      qCWarning(dnsSdLog).noquote()
          << "DNS-SD browse failed:"
          << text(avahi_strerror(avahi_client_errno(browser->client.get())));
      break;
    // These mark progress of the initial listing; the browser stays, and later announcements still
    // arrive.
    case AVAHI_BROWSER_ALL_FOR_NOW:
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
      break;
  }
}

void AvahiDnsSdBrowser::added(const Instance& instance, const char* type, const char* domain) {
  const auto& [name, interface, protocol] = instance;
  qCDebug(dnsSdLog).noquote() << "found" << name;
  announced[name].insert({interface, protocol});
  // The address is never needed: scanners announce their candidates in TXT.
  AvahiServiceResolver* resolver = avahi_service_resolver_new(
      client.get(), interface, protocol, name.toUtf8().constData(), type, domain,
      AVAHI_PROTO_UNSPEC, AVAHI_LOOKUP_NO_ADDRESS, onResolve, this);
  if (!resolver) {
    qCWarning(dnsSdLog).noquote() << "DNS-SD cannot resolve" << name << ":"
                                  << text(avahi_strerror(avahi_client_errno(client.get())));
    return;
  }
  // Stored per announcement, so the same name on two interfaces can have two resolvers at once.
  resolvers[instance].reset(resolver);
}

void AvahiDnsSdBrowser::removed(const Instance& instance) {
  const auto& [name, interface, protocol] = instance;
  qCDebug(dnsSdLog).noquote() << "lost" << name;
  // Freeing an unfinished resolver keeps it from reporting an announcement that has just gone.
  resolvers.erase(instance);
  const auto found = announced.find(name);
  if (found == announced.end()) return;
  found->second.erase({interface, protocol});
  // A service announced on several interfaces is lost only with its last announcement.
  if (!found->second.empty()) return;
  announced.erase(found);
  DiscoveredService lost;
  // A service lost before it was resolved is reported with only its name set.
  lost.name = name;
  if (const auto last = known.find(name); last != known.end()) {
    lost = last->second;
    known.erase(last);
  }
  emit serviceLost(lost);
}

void AvahiDnsSdBrowser::onResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                                  AvahiProtocol protocol, AvahiResolverEvent event,
                                  const char* name, const char* type, const char*, const char*,
                                  const AvahiAddress*, uint16_t port, AvahiStringList* txt,
                                  AvahiLookupResultFlags, void* self) {
  auto* browser = static_cast<AvahiDnsSdBrowser*>(self);
  const Instance instance{text(name), interface, protocol};
  if (event == AVAHI_RESOLVER_FOUND) {
    browser->resolved(resolver, instance, type, port, txt);
    return;
  }
  // A failed resolve drops the resolver but leaves the name in `announced`, so its removal still
  // emits serviceLost.
  qCWarning(dnsSdLog).noquote() << "DNS-SD cannot resolve" << text(name) << ":"
                                << text(avahi_strerror(avahi_client_errno(
                                       avahi_service_resolver_get_client(resolver))));
  // Frees the resolver; Avahi allows that inside its own callback.
  browser->resolvers.erase(instance);
}

void AvahiDnsSdBrowser::resolved(AvahiServiceResolver* resolver, const Instance& instance,
                                 const char* type, uint16_t port, AvahiStringList* txt) {
  const DiscoveredService service{
      .name = std::get<0>(instance), .type = text(type), .port = port, .txt = txtEntries(txt)};
  // The resolver keeps watching the service; one answer is all a browse needs.
  if (const auto it = resolvers.find(instance);
      it != resolvers.end() && it->second.get() == resolver) {
    // Erased only when it is the one that answered, so a replacement under the same instance
    // survives.
    resolvers.erase(it);
  }
  // The last answer wins: a name resolved on two interfaces emits serviceFound twice, but
  // serviceLost once, after both announcements are gone.
  known[service.name] = service;
  emit serviceFound(service);
}

}  // namespace veyrun
