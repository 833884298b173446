#include "ui/settings/rtk/RtkSettingsBloc.h"

#include <algorithm>

#include <QLoggingCategory>
#include <QStringList>

#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/ui/settings/cors/CorsAccountLoader.h"
#include "slam/service/SlamApi.h"
#include "ui/settings/rtk/RtkEventBus.h"
#include "utils/Detached.h"
#include "utils/Overloaded.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(rtkSettingsLog, "veyrun.settings.rtk")

template <class T>
T rtkChanged(const std::optional<T>& change, const T& current) {
  return change ? *change : current;
}

// What a successful save stores, taken when it was sent.
struct RtkStoredChoice {
  QString host;
  QString username;
  QString password;
  std::optional<kavo::CorsSettings> settings;
  QString mountPoint;
};

// The account, then the last choice, then the history; they end even when the page has gone.
QCoro::Task<> storeRtkChoice(kavo::CorsConfig* config, RtkStoredChoice choice) {
  auto account = co_await config->saveAccount(choice.host, choice.username, choice.password);
  if (!account) {
    qCWarning(rtkSettingsLog).noquote()
        << "account of" << choice.host << "not stored:" << account.error().detail;
  }
  if (choice.settings) config->saveLastSettings(*choice.settings);
  auto history = co_await config->updateMountPointHistory(choice.mountPoint);
  if (!history) {
    qCWarning(rtkSettingsLog).noquote()
        << "mount-point history not stored:" << history.error().detail;
  }
}

// None for a success; else what the form shows.
std::optional<CorsNotification> failureOf(const ResultData& result) {
  if (result.isSuccess()) return std::nullopt;
  if (result.state.code == RpcCode::timeout()) return CorsNotification::setCorsTimeout();
  return CorsNotification::setCorsFail();
}

QString optionalText(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

}  // namespace

RtkSettingsState RtkSettingsState::copyWith(const Changes& c) const {
  RtkSettingsState next = *this;
  next.servers = rtkChanged(c.servers, servers);
  next.currentServer = rtkChanged(c.currentServer, currentServer);
  next.source = rtkChanged(c.source, source);
  next.sourceSelected = rtkChanged(c.sourceSelected, sourceSelected);
  next.address = rtkChanged(c.address, address);
  next.port = rtkChanged(c.port, port);
  next.username = rtkChanged(c.username, username);
  next.password = rtkChanged(c.password, password);
  next.operateState = rtkChanged(c.operateState, operateState);
  return next;
}

std::optional<QString> RtkSettingsState::mountPoint() const {
  if (!sourceSelected) return std::nullopt;
  return sourceSelected->mountPoint();
}

bool RtkSettingsState::isValidForm() const {
  const auto point = mountPoint();
  return point && !point->trimmed().isEmpty() && username.size() >= 2 && password.size() >= 2;
}

QString RtkSettingsState::toString() const {
  QStringList names;
  for (const auto& server : servers) names << server.name;
  return QStringLiteral(
             "RtkSettingsState{servers: [%1], currentServer: %2, source: %3 rows, mountPoint: %4, "
             "address: %5, port: %6, username: %7, operateState: %8}")
      .arg(names.join(QStringLiteral(", ")),
           currentServer ? currentServer->name : QStringLiteral("null"),
           QString::number(source.size()), optionalText(mountPoint()), address.value(),
           QString::number(port.value()), username, QString::number(operateState.flags()));
}

QString eventToString(const RtkSettingsEvent& event) {
  static const char* const names[] = {"Initialize",
                                      "ServerListChanged",
                                      "ServerChanged",
                                      "ServerAddressChanged",
                                      "ServerPortChanged",
                                      "ServerUsernameChanged",
                                      "ServerPasswordChanged",
                                      "GetSourceNode",
                                      "SourceNodeListChanged",
                                      "RtkSourceNodeChanged",
                                      "OperateStateChanged",
                                      "RtkSaveCorsSettings"};
  static_assert(std::size(names) == std::variant_size_v<RtkSettingsEvent>);
  return QString::fromLatin1(names[event.index()]);
}

QString toString(RtkCorsNotificationType type) {
  static const char* const names[] = {
      "noDevice",       "setCorsSuccess",       "setCorsFail",
      "setCorsTimeout", "getSourceNodeTimeout", "getSourceNodeSuccess",
      "account"};
  return QStringLiteral("RtkCorsNotificationType.") +
         QString::fromLatin1(names[static_cast<int>(type)]);
}

RtkSettingsBloc::RtkSettingsBloc(RtkSettingsDeps deps)
    : StateController(RtkSettingsState{}),
      deps(std::move(deps)),
      accounts(std::make_shared<kavo::CorsAccountLoader>(this->deps.oldAccounts)) {}

RtkSettingsBloc::~RtkSettingsBloc() = default;

void RtkSettingsBloc::onClose() {
  serverChanges = {};
}

void RtkSettingsBloc::changeFlag(int flag, bool set) {
  const kavo::OperateState& now = state().operateState;
  add(rtk_settings::OperateStateChanged{set ? now.add(flag) : now.remove(flag)});
}

void RtkSettingsBloc::onEvent(const RtkSettingsEvent& event) {
  using namespace rtk_settings;
  std::visit(Overloaded{
                 [this](const Initialize&) { detach(initialize()); },
                 [this](const ServerListChanged& e) { onServerListChanged(e.servers); },
                 [this](const ServerChanged& e) { onServerChanged(e.server); },
                 [this](const ServerAddressChanged& e) {
                   emitState(state().copyWith({.address = kavo::ServerAddress::dirty(e.text)}));
                 },
                 [this](const ServerPortChanged& e) {
                   bool ok = false;
                   const int value = e.text.toInt(&ok, 10);
                   emitState(state().copyWith({.port = kavo::ServerPort::dirty(
                                                   ok ? value : RtkSettingsState::fallbackPort)}));
                 },
                 [this](const ServerUsernameChanged& e) {
                   emitState(state().copyWith({.username = e.text}));
                 },
                 [this](const ServerPasswordChanged& e) {
                   emitState(state().copyWith({.password = e.text}));
                 },
                 [this](const GetSourceNode&) { detach(getSourceNode()); },
                 [this](const SourceNodeListChanged& e) { onSourceNodeListChanged(e.rows); },
                 [this](const RtkSourceNodeChanged& e) {
                   emitState(state().copyWith({.sourceSelected = std::optional(e.row)}));
                 },
                 [this](const OperateStateChanged& e) {
                   emitState(state().copyWith({.operateState = e.operateState}));
                 },
                 [this](const RtkSaveCorsSettings&) { detach(save()); },
             },
             event);
}

OwnedTask<> RtkSettingsBloc::initialize() {
  auto config = co_await deps.configs.getConfig<kavo::CorsConfig>();
  if (!config) {
    qCWarning(rtkSettingsLog).noquote()
        << "CORS configuration unavailable:" << config.error().detail;
    co_return;
  }
  corsConfig = *config;
  auto servers = corsConfig->servers();
  if (!servers) {
    qCWarning(rtkSettingsLog).noquote() << "casters unreadable:" << servers.error().detail;
  }
  const std::vector<kavo::CorsServer> listed = servers ? *servers : std::vector<kavo::CorsServer>{};
  add(rtk_settings::ServerListChanged{listed});
  auto watching =
      corsConfig->serverChanges(bound([this](const std::vector<kavo::CorsServer>& list) {
        add(rtk_settings::ServerListChanged{list});
      }));
  if (watching) serverChanges = std::move(*watching);

  auto last = co_await corsConfig->lastCorsSettings();
  if (!last) {
    qCWarning(rtkSettingsLog).noquote() << "last CORS settings unreadable:" << last.error().detail;
    co_return;
  }
  if (!*last) co_return;
  const QString name = (*last)->server;
  const auto found = std::find_if(listed.begin(), listed.end(),
                                  [&](const kavo::CorsServer& s) { return s.name == name; });
  if (found != listed.end()) add(rtk_settings::ServerChanged{*found});
}

void RtkSettingsBloc::onServerListChanged(const std::vector<kavo::CorsServer>& servers) {
  if (servers.empty()) {
    add(rtk_settings::ServerAddressChanged{QString()});
    add(rtk_settings::ServerPortChanged{QString()});
    emitState(state().copyWith({.servers = std::vector<kavo::CorsServer>{},
                                .currentServer = std::optional<kavo::CorsServer>()}));
    return;
  }
  const auto current = state().currentServer;
  if (!current || std::find(servers.begin(), servers.end(), *current) == servers.end()) {
    add(rtk_settings::ServerChanged{servers.front()});
  } else {
    add(rtk_settings::ServerAddressChanged{current->host});
    add(rtk_settings::ServerPortChanged{QString::number(current->port)});
  }
  emitState(state().copyWith({.servers = servers}));
}

void RtkSettingsBloc::onServerChanged(const kavo::CorsServer& server) {
  emitState(state().copyWith({.currentServer = std::optional(server)}));
  add(rtk_settings::ServerAddressChanged{server.host});
  add(rtk_settings::ServerPortChanged{QString::number(server.port)});
  detach(loadAccount(server.host));
}

OwnedTask<> RtkSettingsBloc::loadAccount(QString host) {
  const auto loader = accounts;
  auto account = co_await loader->load(corsConfig, host);
  if (!account) co_return;
  add(rtk_settings::ServerUsernameChanged{account->username});
  add(rtk_settings::ServerPasswordChanged{account->password});
  notify(CorsNotification{RtkCorsNotificationType::account, account});
}

void RtkSettingsBloc::onSourceNodeListChanged(const QList<kavo::MountPointInfo>& rows) {
  if (rows.isEmpty()) return;
  const auto& selected = state().sourceSelected;
  const bool kept = selected && rows.contains(*selected);
  emitState(state().copyWith(
      {.source = rows, .sourceSelected = std::optional(kept ? *selected : rows.front())}));
}

OwnedTask<> RtkSettingsBloc::getSourceNode() {
  changeFlag(RtkSettingsState::gettingFlag, true);
  const QString host = state().address.value();
  const int port = state().port.value();
  bool fetched = false;
  QList<kavo::MountPointInfo> rows;
  if (state().port.isValid()) {
    kavo::NtripSourceGetter getter(deps.timers, deps.ntrip);
    auto table = co_await getter.get(host, static_cast<quint16>(port));
    if (table) {
      fetched = true;
      rows = std::move(*table);
    }
  }
  if (fetched) {
    add(rtk_settings::SourceNodeListChanged{rows});
    changeFlag(RtkSettingsState::gettingFlag, false);
    notify(CorsNotification::getSourceNodeSuccess());
  } else {
    qCInfo(rtkSettingsLog).noquote() << "no source table from" << host << port;
    notify(CorsNotification::getSourceNodeTimeout());
  }
  changeFlag(RtkSettingsState::gettingFlag, false);
}

OwnedTask<> RtkSettingsBloc::save() {
  if (!deps.isConnected()) {
    notify(CorsNotification::noDevice());
    co_return;
  }
  changeFlag(RtkSettingsState::savingFlag, true);
  const RtkSettingsState sent = state();
  const QString mountPoint = sent.mountPoint().value_or(QString());
  CorsNotification outcome = CorsNotification::setCorsSuccess();
  // The save stops at the first refused request: a half-written scanner is a failure.
  auto server = co_await deps.api.setRtkServer(sent.address.value(), sent.port.value());
  auto failed = failureOf(server);
  if (!failed) {
    auto mes = co_await deps.api.setRtkMes(sent.username, sent.password, mountPoint);
    failed = failureOf(mes);
  }
  if (failed) outcome = *failed;
  notify(outcome);
  changeFlag(RtkSettingsState::savingFlag, false);
  if (!failed && corsConfig) {
    RtkStoredChoice choice{
        .host = sent.address.value(),
        .username = sent.username,
        .password = sent.password,
        .settings = std::nullopt,
        .mountPoint = mountPoint,
    };
    if (sent.currentServer) {
      choice.settings = kavo::CorsSettings{.server = sent.currentServer->name,
                                           .mountPointMode = kavo::MountPointInputMode::auto_,
                                           .mountPointName = mountPoint};
    }
    detach(storeRtkChoice(corsConfig, std::move(choice)));
  }
  // Also after a failure: the status panel then shows what the scanner really holds.
  rtkEventBus().add(RtkSettingsChanged{});
}

}  // namespace veyrun
