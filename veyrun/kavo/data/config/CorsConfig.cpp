/*
 * Keeps casters and mount-point history in the plain object store, accounts in the encrypted one,
 * and the last chosen settings as JSON text in the preferences. Each store operation opens its
 * realm first and turns a failure into CorsConfigError::store with the store's detail text. load
 * builds the object and fills an empty caster list before handing it out. Accounts are reached
 * through a record per host that links to an account row, and saveAccount holds a mutex across its
 * lookup and write. lastCorsSettings may write as well as read, because it converts an older key.
 */
#include "kavo/data/config/CorsConfig.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace kavo {
namespace {
Q_LOGGING_CATEGORY(corsConfigLog, "kavo.config")

const QString lastSettingsKey = QStringLiteral("config_cors.last_settings");
const QString lastServerLabelKey = QStringLiteral("config_cors.last_server_label");

// T appears only in the return type, so callers must name it. The detail text survives the
// conversion, while the store's own code is dropped.
template <class T>
CorsResult<T> storeFailure(const veyrun::Error<veyrun::StoreCode>& error) {
  return veyrun::failure(CorsConfigError::store, error.detail);
}

veyrun::StoreFilter equalTo(const char* field, const QString& value) {
  return veyrun::StoreFilter{
      .field = QString::fromLatin1(field), .op = veyrun::FilterOp::equal, .value = value};
}

// The first record of a host that still links an account (a removed account clears the link).
const CorsServerAccount* firstWithAccount(const std::vector<CorsServerAccount>& records) {
  for (const CorsServerAccount& record : records) {
    // Both tests are needed: a record may have no account, or an account without a row, and the
    // callers dereference both. The result points into the vector, so it is valid only while that
    // vector lives unchanged.
    if (record.account && record.account->row) return &record;
  }
  return nullptr;
}

}  // namespace

CorsConfig::CorsConfig(veyrun::Preferences& store, veyrun::SecureStore& secrets)
    : Configuration(store), BaseRepository(secrets) {}

CorsResult<std::unique_ptr<CorsConfig>> CorsConfig::load(veyrun::Preferences& store,
                                                         veyrun::SecureStore& secrets,
                                                         const QString& casterHost) {
  auto config = std::make_unique<CorsConfig>(store, secrets);
  auto listed = config->servers();
  if (!listed) return tl::unexpected(listed.error());
  // An empty list is the sign for seeding, so deleting every caster brings both back at the next
  // load.
  if (listed->empty()) {
    auto opened = config->realm();
    if (!opened) return storeFailure<std::unique_ptr<CorsConfig>>(opened.error());
    // Both casters go into one write. The CGCS2000 entry on port 8003 is put first, and servers()
    // lists in insertion order, so it comes before the WGS84 one on port 8002.
    auto seeded = (*opened)->write([&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
      if (auto put = writer.put(CorsServer{QString::fromUtf8(cgcs2000Label), casterHost, 8003});
          !put) {
        return put;
      }
      return writer.put(CorsServer{QString::fromUtf8(wgs84Label), casterHost, 8002});
    });
    if (!seeded) return storeFailure<std::unique_ptr<CorsConfig>>(seeded.error());
    // The earlier result still holds the empty list, so it is read again for the log line below.
    listed = config->servers();
    if (!listed) return tl::unexpected(listed.error());
  }
  qCInfo(corsConfigLog).noquote() << "config.servers.isEmpty:" << listed->empty();
  return config;
}

CorsResult<std::vector<CorsServer>> CorsConfig::servers() {
  auto opened = realm();
  if (!opened) return storeFailure<std::vector<CorsServer>>(opened.error());
  auto all = (*opened)->query<CorsServer>({}, veyrun::insertionOrder);
  if (!all) return storeFailure<std::vector<CorsServer>>(all.error());
  return std::move(*all);
}

CorsResult<veyrun::Subscription> CorsConfig::serverChanges(
    std::function<void(const std::vector<CorsServer>&)> listener) {
  auto opened = realm();
  if (!opened) return storeFailure<veyrun::Subscription>(opened.error());
  // After the return, the subscription's lambda is the one strong owner of the watch. The
  // connection and the queued call use it merely as context object, so Qt drops both once it is
  // destroyed.
  auto watch = std::shared_ptr<veyrun::StoreWatch>(
      veyrun::StoreWatch::collection(*opened, CorsServer::tableSchema().name));
  // The callback itself must not keep the store alive; once the store is gone, it does nothing. A
  // failed query skips that delivery, and the listener is not told.
  auto store = std::weak_ptr<veyrun::ObjectStore>(*opened);
  auto deliver = [store, listener = std::move(listener)] {
    const auto alive = store.lock();
    if (!alive) return;
    auto all = alive->query<CorsServer>({}, veyrun::insertionOrder);
    if (all) listener(*all);
  };
  QObject::connect(watch.get(), &veyrun::StoreWatch::fired, watch.get(),
                   [deliver](const veyrun::WatchEvent&) { deliver(); });
  // The first list goes out on a later turn, as every change does.
  QMetaObject::invokeMethod(watch.get(), deliver, Qt::QueuedConnection);
  // Ending the subscription destroys the watch, including a first delivery still queued. The
  // lambda is mutable because reset changes its captured copy.
  return veyrun::Subscription([watch]() mutable { watch.reset(); });
}

QCoro::Task<CorsResult<CorsServer>> CorsConfig::setServer(QString host, QString label, int port) {
  // The trimmed values are both stored and returned: a label " A " comes back as "A", the form in
  // which it is kept.
  const CorsServer server{label.trimmed(), host.trimmed(), port};
  auto opened = realm();
  if (!opened) co_return storeFailure<CorsServer>(opened.error());
  auto written = (*opened)->write(
      [&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> { return writer.put(server); });
  if (!written) co_return storeFailure<CorsServer>(written.error());
  co_return server;
}

QCoro::Task<CorsResult<void>> CorsConfig::deleteServer(QString label) {
  auto opened = realm();
  if (!opened) co_return storeFailure<void>(opened.error());
  // Carries the answer of remove out of the write, so that a missing label becomes notFound while
  // a failing store stays a store error.
  bool removed = false;
  auto written = (*opened)->write([&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
    auto gone = writer.remove<CorsServer>(label);
    if (!gone) return tl::unexpected(gone.error());
    removed = *gone;
    return {};
  });
  if (!written) co_return storeFailure<void>(written.error());
  if (!removed) {
    co_return veyrun::failure(CorsConfigError::notFound,
                              QStringLiteral("no caster labelled \"%1\"").arg(label));
  }
  co_return CorsResult<void>{};
}

QCoro::Task<CorsResult<std::optional<Account>>> CorsConfig::getAccount(QString host) {
  auto opening = encryptedRealm();
  auto opened = co_await std::move(opening);
  if (!opened) co_return storeFailure<std::optional<Account>>(opened.error());
  const auto& store = opened->store;
  auto records = store->query<CorsServerAccount>({equalTo("host", host)});
  if (!records) co_return storeFailure<std::optional<Account>>(records.error());
  const auto first = firstWithAccount(*records);
  if (!first) co_return std::optional<Account>();
  // A link to a row that holds no account gives an empty optional, as an unknown host does.
  auto account = store->findAt<Account>(*first->account->row);
  if (!account) co_return storeFailure<std::optional<Account>>(account.error());
  if (*account) (*account)->row = first->account->row;
  co_return std::move(*account);
}

QCoro::Task<CorsResult<Account>> CorsConfig::saveAccount(QString host, QString username,
                                                         QString password) {
  // One save after another, so a second save of a new host finds the first one's record.
  auto guard = co_await accountSaving.lock();
  auto opening = encryptedRealm();
  auto opened = co_await std::move(opening);
  if (!opened) co_return storeFailure<Account>(opened.error());
  const auto& store = opened->store;
  auto records = store->query<CorsServerAccount>({equalTo("host", host)});
  if (!records) co_return storeFailure<Account>(records.error());
  Account account{username, password};
  auto written = store->write([&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
    // Records duplicated by earlier versions stay readable: the first one is used.
    if (const auto first = firstWithAccount(*records)) {
      // Set before putAt, so the returned account carries its row. If putAt reports that nothing
      // was replaced, the code below adds a new account and overwrites this row with the new one.
      account.row = first->account->row;
      auto replaced = writer.putAt(*account.row, account);
      if (!replaced) return tl::unexpected(replaced.error());
      if (*replaced) return {};
    }
    // The account goes in before the host record, because the link needs the row that add returns.
    auto added = writer.add(account);
    if (!added) return tl::unexpected(added.error());
    account.row = added->toLongLong();
    return writer.put(CorsServerAccount{host, account, std::nullopt});
  });
  if (!written) co_return storeFailure<Account>(written.error());
  co_return account;
}

CorsResult<std::vector<MountPointHistory>> CorsConfig::mountPointHistories() {
  auto opened = realm();
  if (!opened) return storeFailure<std::vector<MountPointHistory>>(opened.error());
  auto all = (*opened)->query<MountPointHistory>({}, veyrun::insertionOrder);
  if (!all) return storeFailure<std::vector<MountPointHistory>>(all.error());
  return std::move(*all);
}

QCoro::Task<CorsResult<void>> CorsConfig::updateMountPointHistory(QString name) {
  auto opened = realm();
  if (!opened) co_return storeFailure<void>(opened.error());
  auto written = (*opened)->write([&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
    return writer.put(MountPointHistory{name, QDateTime::currentDateTimeUtc()});
  });
  if (!written) co_return storeFailure<void>(written.error());
  co_return CorsResult<void>{};
}

QCoro::Task<CorsResult<void>> CorsConfig::removeMountPointHistory(QString name) {
  auto opened = realm();
  if (!opened) co_return storeFailure<void>(opened.error());
  auto written = (*opened)->write([&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
    // Whether a record was there is ignored, so removing an unknown name succeeds, unlike in
    // deleteServer.
    auto gone = writer.remove<MountPointHistory>(name);
    if (!gone) return tl::unexpected(gone.error());
    return {};
  });
  if (!written) co_return storeFailure<void>(written.error());
  co_return CorsResult<void>{};
}

void CorsConfig::saveLastSettings(const CorsSettings& settings) {
  // Stored before announcing, so a listener that reads the settings back finds the new ones.
  prefs.setText(lastSettingsKey, QString::fromUtf8(settings.toJsonText()));
  announce();
}

QCoro::Task<CorsResult<std::optional<CorsSettings>>> CorsConfig::lastCorsSettings() {
  const auto label = prefs.text(lastServerLabelKey);
  // A label under the old key wins over settings already stored and replaces them. An empty label
  // counts as none.
  if (label && !label->isEmpty()) {
    const CorsSettings moved{.server = *label,
                             .mountPointMode = MountPointInputMode::auto_,
                             .mountPointName = QString()};
    // The new form is written before the old key goes, so a stop in between leaves the label for
    // another try. This step also announces, so a read can call listeners.
    saveLastSettings(moved);
    prefs.remove(lastServerLabelKey);
    co_return std::optional<CorsSettings>(moved);
  }
  const auto stored = prefs.text(lastSettingsKey);
  // Absent text is a normal empty result, whereas text that cannot be decoded is reported as a
  // decode error.
  if (!stored) co_return std::optional<CorsSettings>();
  auto decoded = CorsSettings::fromJsonText(stored->toUtf8());
  if (!decoded) co_return veyrun::failure(CorsConfigError::decode, decoded.error().detail);
  co_return std::optional<CorsSettings>(std::move(*decoded));
}

}  // namespace kavo
