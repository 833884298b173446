#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include "app/SecureStore.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/ui/common/StateController.h"
#include "kavo/ui/settings/cors/CorsAccountLoader.h"
#include "kavo/ui/settings/cors/CorsForm.h"
#include "utils/Detached.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

// The events a form adds, on either page.
using CorsFormRequest =
    std::variant<cors::Initialize, cors::ServerChanged, cors::ServerUsernameChanged,
                 cors::ServerPasswordChanged, cors::GetSourceNode, cors::SourceNodeChanged,
                 cors::SaveCorsSettings>;

// What a form needs of its page's controller, whichever page it is.
class CorsFormControl {
 public:
  virtual ~CorsFormControl() = default;

  [[nodiscard]] virtual const CorsFormFields& fields() const = 0;
  [[nodiscard]] virtual bool isValidForm() const = 0;
  virtual void request(const CorsFormRequest& event) = 0;
  [[nodiscard]] virtual veyrun::Subscription listenFields(
      std::function<void(const CorsFormFields&)> fn) = 0;
  [[nodiscard]] virtual veyrun::Subscription listenNotices(
      std::function<void(const CorsNotification&)> fn) = 0;
  virtual void closeForm() = 0;
};

// What a save stores once it has been sent: the account of the host, the last choice when
// there is one, then the mount-point history.
struct CorsStoredChoice {
  QString host;
  QString username;
  QString password;
  std::optional<CorsSettings> settings;
  QString mountPoint;
};

using CorsLogCategory = const QLoggingCategory& (*)();

// Stores `choice` in that order, each after the one before; the page does not wait for it,
// and it ends even when the page has gone. `config` lives for the run.
QCoro::Task<> storeCorsChoice(CorsConfig* config, CorsStoredChoice choice, CorsLogCategory log);

// What a save stores of the state it sent: the last choice only with a current server.
[[nodiscard]] CorsStoredChoice storedChoiceOf(const CorsFormFields& sent);

// The CORS form's controller, shared by the receiver's and the scanner's page: the casters and
// the chosen one, its address and account (loaded, and moved from the old key store, by
// `CorsAccountLoader`), the source table's rows and the chosen one, the field events and the
// busy flags. A page's controller adds the fetch of the source table and the save, which
// differ by what they talk to; `Event` is the page's event set. UI thread only.
template <class Event, CorsFormRule rule>
class CorsFormBloc : public StateController<CorsFormState<rule>, Event, CorsNotification>,
                     public CorsFormControl {
  using Base = StateController<CorsFormState<rule>, Event, CorsNotification>;

 public:
  using State = CorsFormState<rule>;

  [[nodiscard]] const CorsFormFields& fields() const final { return this->state(); }
  [[nodiscard]] bool isValidForm() const final { return this->state().isValidForm(); }
  void request(const CorsFormRequest& event) final {
    std::visit([this](const auto& e) { this->add(e); }, event);
  }
  [[nodiscard]] veyrun::Subscription listenFields(
      std::function<void(const CorsFormFields&)> fn) final {
    return this->listenState([fn = std::move(fn)](const State& s) { fn(s); });
  }
  [[nodiscard]] veyrun::Subscription listenNotices(
      std::function<void(const CorsNotification&)> fn) final {
    return this->listenNotice(std::move(fn));
  }
  void closeForm() final { this->close(); }

 protected:
  CorsFormBloc(KavoConfigManager& configs, veyrun::SecureStore& oldAccounts,
               CorsLogCategory category)
      : Base(State{}),
        logCategory(category),
        configs(configs),
        accounts(std::make_shared<CorsAccountLoader>(oldAccounts)) {}

  void onEvent(const Event& event) final {
    std::visit([this](const auto& e) { handle(e); }, event);
  }
  void onClose() override { serverChanges = {}; }

  // The page's own parts: the fetch of the source table and the save.
  virtual veyrun::OwnedTask<> getSourceNode() = 0;
  virtual veyrun::OwnedTask<> save() = 0;
  // The last choice read at start, after its server was chosen.
  virtual void restoreLast(const CorsSettings& last) { (void)last; }

  void changeFlag(int flag, bool set) {
    const OperateState& now = this->state().operateState;
    this->add(cors::OperateStateChanged{set ? now.add(flag) : now.remove(flag)});
  }
  [[nodiscard]] CorsConfig* config() const { return corsConfig; }

  const CorsLogCategory logCategory;

 private:
  void handle(const cors::Initialize&) { veyrun::detach(initialize()); }
  void handle(const cors::SaveCorsSettings&) { veyrun::detach(save()); }
  void handle(const cors::GetSourceNode&) { veyrun::detach(getSourceNode()); }
  void handle(const cors::ServerListChanged& e) { onServerListChanged(e.servers); }
  void handle(const cors::ServerChanged& e) { onServerChanged(e.server); }
  void handle(const cors::SourceNodeListChanged& e) { onSourceNodeListChanged(e.rows); }
  void handle(const cors::ServerAddressChanged& e) {
    this->emitState(this->state().copyWith({.address = ServerAddress::dirty(e.text)}));
  }
  void handle(const cors::ServerPortChanged& e) {
    bool ok = false;
    const int value = e.text.toInt(&ok, 10);
    this->emitState(this->state().copyWith(
        {.port = ServerPort::dirty(ok ? value : CorsFormFields::fallbackPort)}));
  }
  void handle(const cors::ServerUsernameChanged& e) {
    this->emitState(this->state().copyWith({.username = e.text}));
  }
  void handle(const cors::ServerPasswordChanged& e) {
    this->emitState(this->state().copyWith({.password = e.text}));
  }
  void handle(const cors::SourceNodeChanged& e) {
    this->emitState(this->state().copyWith({.sourceSelected = std::optional(e.row)}));
  }
  void handle(const cors::OperateStateChanged& e) {
    this->emitState(this->state().copyWith({.operateState = e.operateState}));
  }
  void handle(const cors::MountPointInputModeChanged& e) {
    this->emitState(this->state().copyWith({.mountPointInputMode = e.mode}));
  }
  void handle(const cors::MountPointInputChanged& e) {
    this->emitState(this->state().copyWith({.mountPointInput = e.text}));
  }

  veyrun::OwnedTask<> initialize() {
    auto found = co_await configs.template getConfig<CorsConfig>();
    if (!found) {
      qCWarning(logCategory).noquote() << "CORS configuration unavailable:" << found.error().detail;
      co_return;
    }
    corsConfig = *found;
    auto servers = corsConfig->servers();
    if (!servers)
      qCWarning(logCategory).noquote() << "casters unreadable:" << servers.error().detail;
    const std::vector<CorsServer> listed = servers ? *servers : std::vector<CorsServer>{};
    this->add(cors::ServerListChanged{listed});
    auto watching = corsConfig->serverChanges(this->bound(
        [this](const std::vector<CorsServer>& list) { this->add(cors::ServerListChanged{list}); }));
    if (watching) serverChanges = std::move(*watching);

    auto last = co_await corsConfig->lastCorsSettings();
    if (!last) {
      qCWarning(logCategory).noquote() << "last CORS settings unreadable:" << last.error().detail;
      co_return;
    }
    if (!*last) co_return;
    const CorsSettings& stored = **last;
    const auto named = std::find_if(listed.begin(), listed.end(),
                                    [&](const CorsServer& s) { return s.name == stored.server; });
    if (named != listed.end()) this->add(cors::ServerChanged{*named});
    restoreLast(stored);
  }

  void onServerListChanged(const std::vector<CorsServer>& servers) {
    if (servers.empty()) {
      this->add(cors::ServerAddressChanged{QString()});
      this->add(cors::ServerPortChanged{QString()});
      this->emitState(this->state().copyWith(
          {.servers = std::vector<CorsServer>{}, .currentServer = std::optional<CorsServer>()}));
      return;
    }
    const auto current = this->state().currentServer;
    if (!current || std::find(servers.begin(), servers.end(), *current) == servers.end()) {
      this->add(cors::ServerChanged{servers.front()});
    } else {
      this->add(cors::ServerAddressChanged{current->host});
      this->add(cors::ServerPortChanged{QString::number(current->port)});
    }
    this->emitState(this->state().copyWith({.servers = servers}));
  }

  void onServerChanged(const CorsServer& server) {
    this->emitState(this->state().copyWith({.currentServer = std::optional(server)}));
    this->add(cors::ServerAddressChanged{server.host});
    this->add(cors::ServerPortChanged{QString::number(server.port)});
    veyrun::detach(loadAccount(server.host));
  }

  veyrun::OwnedTask<> loadAccount(QString host) {
    const auto loader = accounts;
    auto account = co_await loader->load(corsConfig, host);
    if (!account) co_return;
    this->add(cors::ServerUsernameChanged{account->username});
    this->add(cors::ServerPasswordChanged{account->password});
    this->notify(CorsNotification{CorsNotificationType::account, account});
  }

  void onSourceNodeListChanged(const QList<MountPointInfo>& rows) {
    if (rows.isEmpty()) return;
    const auto& selected = this->state().sourceSelected;
    const bool kept = selected && rows.contains(*selected);
    this->emitState(this->state().copyWith(
        {.source = rows, .sourceSelected = std::optional(kept ? *selected : rows.front())}));
  }

  KavoConfigManager& configs;
  std::shared_ptr<CorsAccountLoader> accounts;
  CorsConfig* corsConfig = nullptr;
  veyrun::Subscription serverChanges;
};

}  // namespace kavo
