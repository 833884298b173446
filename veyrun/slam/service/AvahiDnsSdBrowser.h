#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <QString>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>

#include "slam/service/AvahiQtPoll.h"
#include "slam/service/ServiceBrowser.h"

namespace veyrun {

// ServiceBrowser on the Avahi daemon (reached over the system D-Bus). A daemon
// that is missing or goes away ends the browse with one log line; the next
// `browse` connects again. UI thread only.
class AvahiDnsSdBrowser final : public ServiceBrowser {
  Q_OBJECT

 public:
  explicit AvahiDnsSdBrowser(QObject* parent = nullptr);
  ~AvahiDnsSdBrowser() override;

  [[nodiscard]] Result<void, BrowseError> browse(const QString& type) override;
  void stop() override;

 private:
  struct ClientFree {
    void operator()(AvahiClient* client) const { avahi_client_free(client); }
  };
  struct BrowserFree {
    void operator()(AvahiServiceBrowser* browser) const { avahi_service_browser_free(browser); }
  };
  struct ResolverFree {
    void operator()(AvahiServiceResolver* resolver) const { avahi_service_resolver_free(resolver); }
  };
  // One announcement of a service: its name on one interface and protocol.
  using Instance = std::tuple<QString, AvahiIfIndex, AvahiProtocol>;

  static void onClientState(AvahiClient* client, AvahiClientState state, void* self);
  static void onBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type,
                       const char* domain, AvahiLookupResultFlags flags, void* self);
  static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                        AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                        const char* type, const char* domain, const char* hostName,
                        const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                        AvahiLookupResultFlags flags, void* self);

  [[nodiscard]] Result<void, BrowseError> ensureClient();
  void added(const Instance& instance, const char* type, const char* domain);
  void removed(const Instance& instance);
  void resolved(AvahiServiceResolver* resolver, const Instance& instance, const char* type,
                uint16_t port, AvahiStringList* txt);
  void clientFailed(int error);

  AvahiQtPoll poll;
  std::unique_ptr<AvahiClient, ClientFree> client;
  std::unique_ptr<AvahiServiceBrowser, BrowserFree> browser;
  std::map<Instance, std::unique_ptr<AvahiServiceResolver, ResolverFree>> resolvers;
  // The announcements of each service name, and what its last resolution gave.
  std::map<QString, std::set<std::pair<AvahiIfIndex, AvahiProtocol>>> announced;
  std::map<QString, DiscoveredService> known;
};

}  // namespace veyrun
