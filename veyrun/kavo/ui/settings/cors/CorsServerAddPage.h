#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "kavo/ui/settings/cors/CorsServerCubits.h"
#include "route/Route.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace veyrun {
class ToastService;
}

namespace kavo {

class KavoConfigManager;
class ModalLayer;

// The page where the operator adds, overwrites and deletes casters.
class CorsServerAddPage {
 public:
  static constexpr int slideInMilliseconds = 300;
  // The page sliding in from the right edge over 300 ms; it carries no result. `root` is the
  // folder holding "kavo/".
  [[nodiscard]] static veyrun::PageSpec route(const QUrl& root);
};

namespace server_add {

// What the server-add page's form binds to: the three fields, the stored servers, the check
// button and the delete dialog, with the add's and delete's outcomes as toasts. Made for a
// page and gone with it. UI thread only.
class CorsSettingFormState final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_NAMED_ELEMENT(ServerAddFormState)
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString labelText READ labelText NOTIFY fieldsChanged)
  Q_PROPERTY(QString hostText READ hostText NOTIFY fieldsChanged)
  Q_PROPERTY(QString portText READ portText NOTIFY fieldsChanged)
  // Each {"name", "detail"}: the label over "host  port".
  Q_PROPERTY(QVariantList servers READ servers NOTIFY serversChanged)
  // Only while more than one server is stored, so the last one stays.
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY serversChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY fieldsChanged)

 public:
  struct Deps {
    KavoConfigManager& configs;
    veyrun::ToastService& toasts;
    ModalLayer& modal;
  };

  explicit CorsSettingFormState(Deps deps, QObject* parent = nullptr);
  ~CorsSettingFormState() override;

  [[nodiscard]] QString labelText() const { return label; }
  [[nodiscard]] QString hostText() const { return host; }
  [[nodiscard]] QString portText() const { return port; }
  [[nodiscard]] QVariantList servers() const;
  [[nodiscard]] bool canDelete() const { return list.state().size() > 1; }
  [[nodiscard]] bool canAdd() const { return add.state().isValid(); }

  Q_INVOKABLE void editLabel(const QString& text);
  Q_INVOKABLE void editHost(const QString& text);
  // Keeps the digits only.
  Q_INVOKABLE void editPort(const QString& text);
  Q_INVOKABLE void tapServer(int index);
  Q_INVOKABLE void askDelete(int index);
  Q_INVOKABLE void addServer();

 Q_SIGNALS:
  void fieldsChanged();
  void serversChanged();

 private:
  void onResult(AddNotification result);

  Deps deps;
  CorsServerAddCubit add;
  CorsServerListCubit list;
  QString label;
  QString host;
  QString port;
  veyrun::Subscription addResults;
  veyrun::Subscription listResults;
  veyrun::Subscription listStates;
};

}  // namespace server_add
}  // namespace kavo
