#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "ui/slam/control/SlamWorkDialogs.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class Preferences;
class QmlDialogLayer;
class SlamJobConfigController;

// The work screens' own dialogs on the shell's dialog layer, outside the queue: the notice
// with one confirm button, and the full-window job configuration, whose controller the
// dialog's content lays out. UI thread only.
class ShellSlamWorkDialogs final : public QObject, public SlamWorkDialogs, public TaskOwner {
  Q_OBJECT

 public:
  // The content file of the job configuration, named from the dialog body's folder.
  static constexpr auto jobConfigContent = "../../ui/slam/SlamJobConfigSheet.qml";

  // `layer` is looked up when a dialog shows (the shell makes it after the work screens);
  // `box` is the configuration box the dialog remembers its choice in.
  ShellSlamWorkDialogs(std::function<QmlDialogLayer*()> layer, std::function<Preferences&()> box,
                       QObject* parent = nullptr);
  ~ShellSlamWorkDialogs() override;

  [[nodiscard]] QCoro::Task<std::optional<SlamJobConfig>> askJobConfig(
      QPointer<SlamDevice> device) override {
    return showJobConfig(std::move(device));
  }
  void showNotice(const QString& title, const QString& text, const QString& confirm) override;

  // The job configuration on screen; null when none.
  [[nodiscard]] SlamJobConfigController* jobConfig() const { return shown.get(); }

 private:
  OwnedTask<std::optional<SlamJobConfig>> showJobConfig(QPointer<SlamDevice> device);

  std::function<QmlDialogLayer*()> layer;
  std::function<Preferences&()> box;
  std::unique_ptr<SlamJobConfigController> shown;
};

}  // namespace veyrun
