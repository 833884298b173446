/*
 * Answers operator lookups by country and network code from a reader that is loaded once and then
 * kept. Construction starts the load in the background, and a lookup goes through the same ready
 * step, so it either waits for that load or starts one itself.
 */
#include "kavo/data/apn/CosaApnDatabase.h"

#include <QLoggingCategory>

#include "cosa_reading/res/COSAReader.h"
#include "utils/AsyncMutex.h"
#include "utils/Detached.h"

namespace kavo {
namespace {
Q_LOGGING_CATEGORY(apnDatabaseLog, "kavo.apn")
}  // namespace

// Shared with the running coroutines, so a load still under way keeps it alive after the database
// object is gone.
struct CosaApnDatabase::State {
  veyrun::AsyncMutex loading;
  std::optional<cosa::COSAReader> reader;

  // The reader, loading it first when no load has succeeded yet.
  static QCoro::Task<veyrun::Result<cosa::COSAReader*, ApnDatabaseError>> ready(
      std::shared_ptr<State> self) {
    // Held across the load, so a second caller waits here, then finds the reader set and skips
    // loading.
    auto guard = co_await self->loading.lock();
    if (!self->reader) {
      auto loaded = co_await cosa::COSAReader::fromAsset();
      if (!loaded) {
        qCWarning(apnDatabaseLog).noquote() << "APN database:" << loaded.error().detail;
        co_return veyrun::failure(ApnDatabaseError::unreadable, loaded.error().detail);
      }
      self->reader = std::move(*loaded);
    }
    co_return &*self->reader;
  }

  static QCoro::Task<> warm(std::shared_ptr<State> self) {
    auto loading = ready(std::move(self));
    auto loaded = co_await std::move(loading);
    static_cast<void>(loaded);
  }
};

CosaApnDatabase::CosaApnDatabase() : state(std::make_shared<State>()) {
  veyrun::detach(State::warm(state));
}

CosaApnDatabase::~CosaApnDatabase() = default;

QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>>
CosaApnDatabase::getCosaList(QString mcc, QString mnc) {
  // Named locals: GCC 12 destroys temporaries of a co_await expression twice.
  auto loading = State::ready(state);
  auto reader = co_await std::move(loading);
  if (!reader) co_return tl::unexpected(reader.error());
  // A null list means no entry, reported as success with an empty optional, not as an error.
  const QList<cosa::CosaItem>* list = (*reader)->getCosaList(mcc, mnc);
  if (!list) co_return std::optional<QList<cosa::CosaItem>>();
  co_return std::optional<QList<cosa::CosaItem>>(*list);
}

}  // namespace kavo
