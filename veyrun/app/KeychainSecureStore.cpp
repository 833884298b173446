/*
 * Reads, writes and removes secrets by running one QtKeychain job per call and awaiting its
 * finished signal. Each job lives in the calling coroutine's frame, so its result can still be
 * read after run() returns. Job errors become the store's own codes together with the job's error
 * text.
 */
#include "app/KeychainSecureStore.h"

#include <memory>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace veyrun {
namespace {

SecureStoreCode codeOf(QKeychain::Error error) {
  switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      return SecureStoreCode::NoBackend;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      return SecureStoreCode::Denied;
    default:
      return SecureStoreCode::Failed;
  }
}

// Runs a job to its end; the job is ours, not self-deleting.
template <class Job>
QCoro::Task<> run(Job& job) {
  // Self-deletion would free an object that was not created with new.
  job.setAutoDelete(false);
  // Without a secret service the job has to fail instead of storing the value unencrypted.
  job.setInsecureFallback(false);
  job.start();
  co_await qCoro(&job, &QKeychain::Job::finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service(std::move(service)) {}

QCoro::Task<Result<std::optional<QString>, SecureStoreCode>> KeychainSecureStore::read(
    QString key) {
  QKeychain::ReadPasswordJob job(service);
  job.setKey(key);
  co_await run(job);
  // A missing entry is a success without a value, not an error.
  if (job.error() == QKeychain::EntryNotFound) co_return std::optional<QString>();
  if (job.error() != QKeychain::NoError) co_return failure(codeOf(job.error()), job.errorString());
  co_return std::optional<QString>(job.textData());
}

QCoro::Task<Result<void, SecureStoreCode>> KeychainSecureStore::write(QString key, QString value) {
  QKeychain::WritePasswordJob job(service);
  job.setKey(key);
  job.setTextData(value);
  co_await run(job);
  if (job.error() != QKeychain::NoError) co_return failure(codeOf(job.error()), job.errorString());
  co_return Result<void, SecureStoreCode>();
}

QCoro::Task<Result<void, SecureStoreCode>> KeychainSecureStore::remove(QString key) {
  QKeychain::DeletePasswordJob job(service);
  job.setKey(key);
  co_await run(job);
  // Removing an entry that does not exist succeeds, so signing out twice reports no error.
  if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
    co_return failure(codeOf(job.error()), job.errorString());
  }
  co_return Result<void, SecureStoreCode>();
}

}  // namespace veyrun
