#include "kavo/ui/settings/cors/CorsSettingsBloc.h"

#include <algorithm>
#include <exception>

#include <QLoggingCategory>

#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/ui/settings/cors/CorsAccountLoader.h"
#include "utils/Detached.h"
#include "utils/Overloaded.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(corsSettingsLog, "kavo.ui.cors")

template <class T>
T changed(const std::optional<T>& change, const T& current) {
  return change ? *change : current;
}

// What a save stores, taken when it was sent.
struct StoredChoice {
  QString host;
  QString username;
  QString password;
  CorsSettings settings;
};

// The account, then the last choice, then the history, each after the one before; the page
// does not wait for them, and they end even when the page has gone.
QCoro::Task<> storeChoice(CorsConfig* config, StoredChoice choice) {
  auto account = co_await config->saveAccount(choice.host, choice.username, choice.password);
  if (!account) {
    qCWarning(corsSettingsLog).noquote()
        << "account of" << choice.host << "not stored:" << account.error().detail;
  }
  config->saveLastSettings(choice.settings);
  auto history = co_await config->updateMountPointHistory(choice.settings.mountPointName);
  if (!history) {
    qCWarning(corsSettingsLog).noquote()
        << "mount-point history not stored:" << history.error().detail;
  }
}

}  // namespace

CorsSettingsState CorsSettingsState::copyWith(const Changes& c) const {
  CorsSettingsState next = *this;
  next.servers = changed(c.servers, servers);
  next.currentServer = changed(c.currentServer, currentServer);
  next.source = changed(c.source, source);
  next.sourceSelected = changed(c.sourceSelected, sourceSelected);
  next.mountPointInputMode = changed(c.mountPointInputMode, mountPointInputMode);
  next.address = changed(c.address, address);
  next.port = changed(c.port, port);
  next.username = changed(c.username, username);
  next.password = changed(c.password, password);
  next.mountPointInput = changed(c.mountPointInput, mountPointInput);
  next.operateState = changed(c.operateState, operateState);
  return next;
}

std::optional<QString> CorsSettingsState::mountPoint() const {
  if (mountPointInputMode == MountPointInputMode::manual) return mountPointInput;
  if (!sourceSelected) return std::nullopt;
  return sourceSelected->mountPoint();
}

bool CorsSettingsState::isValidForm() const {
  const auto point = mountPoint();
  return point && !point->trimmed().isEmpty() && username.size() >= 2 && password.size() >= 2 &&
         address.isValid() && port.isValid();
}

CorsSettingsBloc::CorsSettingsBloc(CorsSettingsDeps deps)
    : StateController(CorsSettingsState{}),
      deps(deps),
      accounts(std::make_shared<CorsAccountLoader>(deps.oldAccounts)) {}

CorsSettingsBloc::~CorsSettingsBloc() = default;

void CorsSettingsBloc::onClose() {
  serverChanges = {};
}

KavoDevice* CorsSettingsBloc::device() const {
  return deps.receivers.device();
}

void CorsSettingsBloc::changeFlag(int flag, bool set) {
  const OperateState& now = state().operateState;
  add(cors::OperateStateChanged{set ? now.add(flag) : now.remove(flag)});
}

void CorsSettingsBloc::onEvent(const CorsSettingsEvent& event) {
  std::visit(veyrun::Overloaded{
                 [this](const cors::Initialize&) { veyrun::detach(initialize()); },
                 [this](const cors::SaveCorsSettings&) { veyrun::detach(save()); },
                 [this](const cors::ServerAddressChanged& e) {
                   emitState(state().copyWith({.address = ServerAddress::dirty(e.text)}));
                 },
                 [this](const cors::ServerPortChanged& e) {
                   bool ok = false;
                   const int value = e.text.toInt(&ok, 10);
                   emitState(state().copyWith(
                       {.port = ServerPort::dirty(ok ? value : CorsSettingsState::fallbackPort)}));
                 },
                 [this](const cors::ServerUsernameChanged& e) {
                   emitState(state().copyWith({.username = e.text}));
                 },
                 [this](const cors::ServerPasswordChanged& e) {
                   emitState(state().copyWith({.password = e.text}));
                 },
                 [this](const cors::GetSourceNode&) { veyrun::detach(getSourceNode()); },
                 [this](const cors::SourceNodeChanged& e) {
                   emitState(state().copyWith({.sourceSelected = std::optional(e.row)}));
                 },
                 [this](const cors::SourceNodeListChanged& e) { onSourceNodeListChanged(e.rows); },
                 [this](const cors::OperateStateChanged& e) {
                   emitState(state().copyWith({.operateState = e.operateState}));
                 },
                 [this](const cors::ServerChanged& e) { onServerChanged(e.server); },
                 [this](const cors::ServerListChanged& e) { onServerListChanged(e.servers); },
                 [this](const cors::MountPointInputModeChanged& e) {
                   emitState(state().copyWith({.mountPointInputMode = e.mode}));
                 },
                 [this](const cors::MountPointInputChanged& e) {
                   emitState(state().copyWith({.mountPointInput = e.text}));
                 },
             },
             event);
}

veyrun::OwnedTask<> CorsSettingsBloc::initialize() {
  auto config = co_await deps.configs.getConfig<CorsConfig>();
  if (!config) {
    qCWarning(corsSettingsLog).noquote()
        << "CORS configuration unavailable:" << config.error().detail;
    co_return;
  }
  corsConfig = *config;
  auto servers = corsConfig->servers();
  const std::vector<CorsServer> listed = servers ? *servers : std::vector<CorsServer>{};
  if (!servers) {
    qCWarning(corsSettingsLog).noquote() << "casters unreadable:" << servers.error().detail;
  }
  add(cors::ServerListChanged{listed});
  auto watching = corsConfig->serverChanges(
      bound([this](const std::vector<CorsServer>& list) { add(cors::ServerListChanged{list}); }));
  if (watching) serverChanges = std::move(*watching);

  auto last = co_await corsConfig->lastCorsSettings();
  if (!last) {
    qCWarning(corsSettingsLog).noquote() << "last CORS settings unreadable:" << last.error().detail;
    co_return;
  }
  if (!*last) co_return;
  const CorsSettings& stored = **last;
  const auto found = std::find_if(listed.begin(), listed.end(),
                                  [&](const CorsServer& s) { return s.name == stored.server; });
  if (found != listed.end()) add(cors::ServerChanged{*found});
  emitState(state().copyWith(
      {.mountPointInputMode = stored.mountPointMode, .mountPointInput = stored.mountPointName}));
}

void CorsSettingsBloc::onServerListChanged(const std::vector<CorsServer>& servers) {
  if (servers.empty()) {
    add(cors::ServerAddressChanged{QString()});
    add(cors::ServerPortChanged{QString()});
    emitState(state().copyWith(
        {.servers = std::vector<CorsServer>{}, .currentServer = std::optional<CorsServer>()}));
    return;
  }
  const auto& current = state().currentServer;
  if (!current || std::find(servers.begin(), servers.end(), *current) == servers.end()) {
    add(cors::ServerChanged{servers.front()});
  } else {
    add(cors::ServerAddressChanged{current->host});
    add(cors::ServerPortChanged{QString::number(current->port)});
  }
  emitState(state().copyWith({.servers = servers}));
}

void CorsSettingsBloc::onServerChanged(const CorsServer& server) {
  emitState(state().copyWith({.currentServer = std::optional(server)}));
  add(cors::ServerAddressChanged{server.host});
  add(cors::ServerPortChanged{QString::number(server.port)});
  veyrun::detach(loadAccount(server.host));
}

veyrun::OwnedTask<> CorsSettingsBloc::loadAccount(QString host) {
  const auto loader = accounts;
  auto account = co_await loader->load(corsConfig, host);
  if (!account) co_return;
  add(cors::ServerUsernameChanged{account->username});
  add(cors::ServerPasswordChanged{account->password});
  notify(CorsNotification{CorsNotificationType::account, account});
}

void CorsSettingsBloc::onSourceNodeListChanged(const QList<MountPointInfo>& rows) {
  if (rows.isEmpty()) return;
  const auto& selected = state().sourceSelected;
  const bool kept = selected && rows.contains(*selected);
  emitState(state().copyWith(
      {.source = rows, .sourceSelected = std::optional(kept ? *selected : rows.front())}));
}

veyrun::OwnedTask<> CorsSettingsBloc::getSourceNode() {
  KavoDevice* receiver = device();
  if (!receiver) {
    notify(CorsNotification::of(CorsNotificationType::noDevice));
    co_return;
  }
  changeFlag(CorsSettingsState::gettingFlag, true);
  const QString host = state().address.value();
  const QString port = QString::number(state().port.value());
  auto rows = co_await receiver->getMountPoint(host, port);
  add(cors::SourceNodeListChanged{rows});
  changeFlag(CorsSettingsState::gettingFlag, false);
  notify(CorsNotification::of(CorsNotificationType::getSourceNodeSuccess));
  changeFlag(CorsSettingsState::gettingFlag, false);
}

veyrun::OwnedTask<> CorsSettingsBloc::save() {
  KavoDevice* receiver = device();
  if (!receiver) {
    notify(CorsNotification::of(CorsNotificationType::noDevice));
    co_return;
  }
  changeFlag(CorsSettingsState::savingFlag, true);
  NTripInfo info;
  info.host = state().address.value();
  info.port = QString::number(state().port.value());
  info.mountPoint = state().mountPoint().value_or(QString());
  info.username = state().username;
  info.password = state().password;
  const veyrun::OwnerLife alive = life();
  try {
    co_await sendAndStore(receiver, std::move(info));
  } catch (...) {
    // Reported by the detached task's error record; the flag must not stay set.
    if (alive.alive()) changeFlag(CorsSettingsState::savingFlag, false);
    throw;
  }
}

veyrun::OwnedTask<> CorsSettingsBloc::sendAndStore(KavoDevice* receiver, NTripInfo info) {
  const StoredChoice choice{
      .host = info.host,
      .username = info.username,
      .password = info.password,
      .settings =
          CorsSettings{.server = state().currentServer ? state().currentServer->name : QString(),
                       .mountPointMode = state().mountPointInputMode,
                       .mountPointName = info.mountPoint}};
  CorsConfig* config = corsConfig;
  auto sent = co_await receiver->setNTrip(info);
  if (sent) {
    // The receiver refusing the settings ("NACK") is a failure the operator must see.
    notify(CorsNotification::of(sent->accepted ? CorsNotificationType::setCorsSuccess
                                               : CorsNotificationType::setCorsFail));
  } else {
    notify(CorsNotification::of(sent.error().code.type == ErrorType::timeout
                                    ? CorsNotificationType::setCorsTimeout
                                    : CorsNotificationType::setCorsFail));
  }
  changeFlag(CorsSettingsState::savingFlag, false);
  if (!config) {
    qCWarning(corsSettingsLog) << "no CORS configuration: the settings are not stored";
    co_return;
  }
  veyrun::detach(storeChoice(config, choice));
}

}  // namespace kavo
