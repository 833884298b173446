#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringView>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/CommandError.h"
#include "kavo/rtk/core/Commands.h"
#include "kavo/rtk/core/Completion.h"
#include "kavo/rtk/core/ReceiveAssembly.h"
#include "kavo/rtk/core/connection/Connection.h"
#include "kavo/rtk/core/model/BaseInfo.h"
#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace kavo {

// Sends the maker's commands over one receiver connection and completes each pending command
// with its reply, its acknowledgement, a write failure or its time-out. It also cuts the
// connection's text into checked pieces and hands each to dispatch() on a later turn of the
// event loop. UI thread only; a command still pending when the manager goes completes as
// cancelled on a later turn of the event loop.
class BaseRtkManager {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout{15000};
  static constexpr std::chrono::milliseconds sourceTableTimeout{10000};

  // `timers` must outlive the manager.
  explicit BaseRtkManager(veyrun::TimerSource& timers,
                          qsizetype receiveCap = ReceiveAssembly::defaultCap);
  virtual ~BaseRtkManager();
  BaseRtkManager(const BaseRtkManager&) = delete;
  BaseRtkManager& operator=(const BaseRtkManager&) = delete;

  // Binds the connection (it must outlive the binding), empties the receive buffer and
  // connects; true when connected.
  QCoro::Task<bool> init(Connection& connection);

  // Writes the command and waits for a record of exactly type T (onceReceived) or for the
  // acknowledgement (T is AckResult). A field holding a separator, a lead character or a line
  // break, or any character above 127, fails the command at once with writeError and writes
  // nothing.
  template <class T>
  QCoro::Task<CommandResult<T>> send(Command command, bool onceReceived = false,
                                     std::chrono::milliseconds timeout = defaultTimeout);

  // Completes the pending data commands of this name that wait for a record of data's type.
  void notifyCallbackData(const QString& name, const InfoPtr& data);
  // Completes the pending acknowledged commands of this name ("ACK" accepted, "NACK" not).
  void notifyCallbackDone(const QString& name, bool accepted = true);

  // Feeds one chunk of received text to the assembly.
  void onReceivedData(QStringView chunk);
  [[nodiscard]] const ReceiveAssembly& receiveBuffer() const { return assembly; }
  [[nodiscard]] std::size_t pendingCount() const { return pending.size(); }

  QCoro::Task<CommandResult<ApnInfo>> getApn();
  QCoro::Task<CommandResult<IMSI>> getIMSI();
  QCoro::Task<CommandResult<IMEI>> getIMEI();
  QCoro::Task<CommandResult<CCID>> getCCID();
  QCoro::Task<CommandResult<VersionInfo>> getVersion();
  QCoro::Task<CommandResult<MccMnc>> getMccMnc();
  QCoro::Task<CommandResult<AckResult>> upgrade();
  QCoro::Task<CommandResult<AckResult>> testServer();
  QCoro::Task<CommandResult<AckResult>> satelliteInfo(bool enable);
  QCoro::Task<CommandResult<AckResult>> recover();
  QCoro::Task<CommandResult<AckResult>> setPPK(const PPKInfo& info);
  QCoro::Task<CommandResult<AckResult>> getNTrip();
  QCoro::Task<CommandResult<AckResult>> setNTrip(const NTripInfo& info);
  QCoro::Task<CommandResult<AckResult>> setApn(const QString& apn, const QString& password,
                                               const QString& username);
  // The receiver's fetch of a caster's source table ("GETSTR"), answered by the whole list.
  QCoro::Task<CommandResult<MountPointList>> getMountPointFromDevice(const QString& host,
                                                                     const QString& port);

 protected:
  // One checked piece ("$..." or "#..."), in the order received; the receiver API decodes
  // and routes it.
  virtual void dispatch(const QString& piece);

 private:
  struct Pending {
    quint64 id = 0;
    QString name;
    bool onceReceived = false;
    veyrun::TimerSource::Handle timer = 0;
    std::function<bool()> isCompleted;
    // Each gives the coroutine to resume, or none; takeData also says whether it matched.
    std::function<std::pair<bool, std::coroutine_handle<>>(const InfoPtr&)> takeData;
    std::function<std::coroutine_handle<>(AckResult)> takeAck;
    std::function<std::coroutine_handle<>(CommandError)> fail;
  };

  [[nodiscard]] static QString failureText(CommandError error);
  // Writes the text and registers the entry; false when the text was refused.
  bool start(const Command& command, Pending entry, std::chrono::milliseconds timeout);
  void onTimeout(quint64 id);

  template <class T>
  static QCoro::Task<CommandResult<T>> awaitResult(Completion<CommandResult<T>> completion) {
    co_return co_await completion.awaiter();
  }

  veyrun::TimerSource& timers;
  Connection* connection = nullptr;
  veyrun::Subscription dataSubscription;
  ReceiveAssembly assembly;
  std::list<Pending> pending;
  quint64 nextId = 1;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

template <class T>
QCoro::Task<CommandResult<T>> BaseRtkManager::send(Command command, bool onceReceived,
                                                   std::chrono::milliseconds timeout) {
  Completion<CommandResult<T>> completion;
  Pending entry;
  entry.name = command.name;
  entry.onceReceived = onceReceived;
  entry.isCompleted = [completion] { return completion.isCompleted(); };
  entry.takeData = [completion](const InfoPtr& data) mutable {
    if constexpr (std::is_base_of_v<BaseInfo, T>) {
      if (const T* record = exactly<T>(*data)) {
        return std::pair{true, completion.complete(CommandResult<T>(*record))};
      }
    }
    return std::pair{false, std::coroutine_handle<>()};
  };
  entry.takeAck = [completion](AckResult ack) mutable -> std::coroutine_handle<> {
    if constexpr (std::is_same_v<T, AckResult>) {
      return completion.complete(CommandResult<T>(ack));
    } else {
      (void)ack;  // a command waiting for a record is not completed by an acknowledgement
      return {};
    }
  };
  entry.fail = [completion](CommandError error) mutable {
    return completion.complete(CommandResult<T>(veyrun::failure(error, failureText(error))));
  };
  if (!start(command, std::move(entry), timeout)) {
    (void)completion.complete(CommandResult<T>(
        veyrun::failure(CommandError::writeError(), QStringLiteral("refused before writing"))));
  }
  return awaitResult<T>(std::move(completion));
}

}  // namespace kavo
