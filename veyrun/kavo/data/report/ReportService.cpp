#include "kavo/data/report/ReportService.h"

#include <QLoggingCategory>

#include "utils/Detached.h"

namespace kavo {
namespace {
Q_LOGGING_CATEGORY(reportLog, "kavo.report")
}  // namespace

ReportService::ReportService(ReportServiceDeps deps) : deps(std::move(deps)) {}

ReportService::~ReportService() = default;

void ReportService::init(bool isTest) {
  if (client) return;
  client = std::make_unique<orvel_aiot::AiotClient>(
      orvel_aiot::Urls(isTest, deps.hosts.testHost, deps.hosts.prodHost), deps.platformLocale,
      deps.transferTimeout);
  // The box is a file read when made, so it is ready at once.
  listening = deps.connectivity.listen([this] { reportCache(); });
}

void ReportService::reportCache() {
  // Every key uploads on its own; one that fails or is refused waits for the next change.
  for (const QString& key : deps.box.keys()) veyrun::detach(reportOne(alive, key));
}

QCoro::Task<> ReportService::reportOne(std::weak_ptr<ReportService*> self, QString key) {
  ReportService* service = *self.lock();
  veyrun::Preferences& box = service->deps.box;
  const std::optional<QString> value = box.text(key);
  if (!value) {
    box.remove(key);
    static_cast<void>(box.sync());
    co_return;
  }
  // Named locals: GCC 12 destroys temporaries of a co_await expression twice.
  orvel_aiot::DeviceInfo info{
      .serialNo = key, .deviceTypeName = QStringLiteral("KAVO100"), .deviceAttributeData = *value};
  auto sending = service->client->reportDeviceInfo(std::move(info));
  auto result = co_await std::move(sending);
  const auto owner = self.lock();
  if (!owner) co_return;
  if (!result) {
    qCWarning(reportLog).noquote()
        << "device report of" << key << "failed:" << result.error().detail;
    co_return;
  }
  if (!*result || (*result)->status != 0) co_return;
  box.remove(key);
  if (!box.sync()) qCWarning(reportLog) << "cannot write the report box";
}

}  // namespace kavo
