#pragma once

#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "kavo/data/Schemas.h"
#include "kavo/ui/common/StateController.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

class CorsConfig;
class KavoConfigManager;

struct CorsServerAddState {
  QString name;
  QString host;
  int port = 0;

  // A label and a host that are not blank, and a port of 1 to 65535.
  [[nodiscard]] bool isValid() const;
  bool operator==(const CorsServerAddState&) const = default;
};

// The outcome of an add or a delete of the server-add page.
enum class AddNotification { success, failure };

// The server-add page's form: label, host and port (a text that is not a whole number reads
// as 0), and the add, which reports once the store has written it. UI thread only.
class CorsServerAddCubit final
    : public StateController<CorsServerAddState, std::monostate, AddNotification> {
 public:
  explicit CorsServerAddCubit(KavoConfigManager& configs);

  void setName(const QString& name);
  void setHost(const QString& host);
  void setPort(const QString& text);
  // Replaces the server of the trimmed label or adds one; does nothing while invalid.
  void addServer();

 protected:
  void onEvent(const std::monostate&) override {}

 private:
  veyrun::OwnedTask<> add(CorsServerAddState server);

  KavoConfigManager& configs;
};

// The stored servers, following every change of the store; deletes are awaited and a failed
// one is reported. UI thread only.
class CorsServerListCubit final
    : public StateController<std::vector<CorsServer>, std::monostate, AddNotification> {
 public:
  explicit CorsServerListCubit(KavoConfigManager& configs);

  void deleteServer(const QString& label);

 protected:
  void onEvent(const std::monostate&) override {}
  void onClose() override { changes = {}; }

 private:
  veyrun::OwnedTask<> init();
  veyrun::OwnedTask<> remove(QString label);

  KavoConfigManager& configs;
  veyrun::Subscription changes;
};

// The mount-point history, newest first. UI thread only.
class MountPointHistoryCubit final
    : public StateController<std::vector<MountPointHistory>, std::monostate> {
 public:
  explicit MountPointHistoryCubit(KavoConfigManager& configs);

  void getHistories();
  // Deletes the name's record, then reloads.
  void removeHistory(const QString& name);

 protected:
  void onEvent(const std::monostate&) override {}

 private:
  veyrun::OwnedTask<> reload();
  veyrun::OwnedTask<> remove(QString name);

  KavoConfigManager& configs;
};

// "yyyy/MM/dd hh:mm:ss" in local time, the hours on the 12-hour clock (01 to 12) without a
// day-half marker.
[[nodiscard]] QString historyTimeText(const QDateTime& saved);

}  // namespace kavo
