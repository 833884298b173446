#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class OvDialog;

// The state of a fault indicator: runs its detection and its error list together at once and
// then every 3 s until it goes. The icon shows while the last detection was true and its list
// was not empty. A tap queues the stored texts, one per line, in a dialog with the title and
// no cancel button. UI thread only; the queue and the timers outlive it.
class ErrorStateController final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the page that shows the indicator")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool isShown READ isShown NOTIFY shownChanged)

 public:
  static constexpr std::chrono::milliseconds pollInterval{3000};

  struct Operations {
    std::function<QCoro::Task<bool>()> detect;
    std::function<QCoro::Task<QStringList>()> errors;
  };

  ErrorStateController(QString title, Operations operations, OvDialog& dialogs, TimerSource& timers,
                       QObject* parent = nullptr);
  ~ErrorStateController() override;

  [[nodiscard]] QString title() const { return heading; }
  [[nodiscard]] bool isShown() const { return detected && !texts.isEmpty(); }
  [[nodiscard]] const QStringList& errors() const { return texts; }

  // The first round; later ones follow every 3 s.
  void start();
  Q_INVOKABLE void showErrors();

 signals:
  void shownChanged();

 private:
  [[nodiscard]] OwnedTask<> poll();

  QString heading;
  Operations operations;
  OvDialog& dialogs;
  TimerSource& timers;
  std::optional<TimerSource::Handle> next;
  bool detected = false;
  QStringList texts;
  bool started = false;
};

}  // namespace veyrun
