#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "api/ResultData.h"
#include "app/TextPreference.h"
#include "utils/OwnedTask.h"
#include "utils/Result.h"
#include "utils/log/LogFileHelper.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class Global;
class Navigator;
class OvDialog;
class Preferences;
class ToastService;

// The safety centre's installation settings.
struct SafeCenterSettings {
  // The user service's account-deletion endpoint; none is known, so deletion is offered only
  // where an installation names one.
  static constexpr TextPreference deletePathPreference{"Account.deletePath", ""};

  QString deletePath{};

  [[nodiscard]] static SafeCenterSettings fromPreferences(const Preferences& preferences);
};

// The safety centre ("/safeCenter"): the password change, the account's deletion, and the app
// log's upload to the device cloud (packed, sent with its progress in the busy overlay) and
// export. Made per page. UI thread only.
class SafeCenterController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MyPages for its page")
  Q_PROPERTY(bool showDelete READ showDelete CONSTANT)

 public:
  using Packer = std::function<QCoro::Task<Result<QString, LogArchiveError>>()>;
  using Uploader = std::function<QCoro::Task<api::ResultData>(
      QString zipPath, std::function<void(qint64 sent, qint64 total)> onSendProgress)>;

  struct Deps {
    Navigator& navigator;
    OvDialog& dialogs;
    Global& global;
    ToastService& toasts;
    TimerSource& timers;
    SafeCenterSettings settings;
    // The log folder's archive and its upload; the app's own unless a caller names others.
    Packer pack;
    Uploader upload;
    // The log export's dialog; none in a build without it.
    std::function<void()> exportLog;
  };
  explicit SafeCenterController(Deps deps, QObject* parent = nullptr);
  ~SafeCenterController() override;

  [[nodiscard]] bool showDelete() const { return !deps.settings.deletePath.isEmpty(); }

  Q_INVOKABLE void modifyPassword();
  // Asks first; a confirmed deletion signs out and leaves the sign-in screen above the root.
  Q_INVOKABLE void deleteAccount();
  // Signed out: the sign-in screen. Otherwise asks first, then packs and sends the log.
  Q_INVOKABLE void uploadLog();
  Q_INVOKABLE void exportLog();

  // "NN.NN%" of bytes sent; the overlay's text while the archive goes out.
  [[nodiscard]] static QString progressText(qint64 sent, qint64 total);
  // Whether an upload answer counts as done: successful, with a data map whose "status" is 0.
  [[nodiscard]] static bool isUploaded(const api::ResultData& answer);

 private:
  static QCoro::Task<> getAndUploadLog(Deps deps);
  static QCoro::Task<> deleteAndSignOut(Deps deps);

  Deps deps;
  std::optional<TimerSource::Handle> pendingUpload;
};

}  // namespace veyrun
