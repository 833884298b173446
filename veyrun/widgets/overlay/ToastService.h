#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include "widgets/EngineProvided.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/overlay/BusyHold.h"

namespace veyrun {

// How long a toast stays.
enum class ToastLength { short_, long_ };
// Where the layer draws a toast; a top toast has its own look (light blue, white, size 16).
enum class ToastPlacement { bottom, center, top };

// The toast and busy overlay above every page: one toast at a time (a new one
// replaces the old and restarts its time) and one busy overlay with an optional
// status text and progress. The overlay stays while any of its users holds it, so
// one user's end never closes another's. The QML layer only binds to it; texts
// are plain. UI thread only.
class ToastService : public QObject, public EngineProvided<ToastService> {
  Q_OBJECT
  Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
  Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
  Q_PROPERTY(bool toastCentered READ toastCentered NOTIFY toastChanged)
  Q_PROPERTY(bool toastOnTop READ toastOnTop NOTIFY toastChanged)
  // The background a caller chose; invalid for the placement's own look.
  Q_PROPERTY(QColor toastColor READ toastColor NOTIFY toastChanged)
  Q_PROPERTY(bool hasToastColor READ hasToastColor NOTIFY toastChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString busyText READ busyText NOTIFY busyChanged)
  Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY busyChanged)
  // 0..1; 0 without progress.
  Q_PROPERTY(double progress READ progress NOTIFY busyChanged)

 public:
  static constexpr std::chrono::milliseconds shortDuration{2000};
  static constexpr std::chrono::milliseconds longDuration{3500};

  explicit ToastService(TimerSource& timers, QObject* parent = nullptr);
  ~ToastService() override;

  // The app's service, owned by the composition root for the run.
  [[nodiscard]] static ToastService& instance();

  // A toast with a background of its own draws white text of size 16 on it.
  void showToast(const QString& text, ToastLength length = ToastLength::short_,
                 ToastPlacement placement = ToastPlacement::bottom,
                 std::optional<QColor> background = std::nullopt);
  // Shows the toast for an exact time.
  void showToastFor(const QString& text, std::chrono::milliseconds duration,
                    ToastPlacement placement = ToastPlacement::bottom,
                    std::optional<QColor> background = std::nullopt);
  Q_INVOKABLE void hideToast();

  // A hold of one user; the overlay shows the text and progress of the newest hold.
  [[nodiscard]] BusyHold holdBusy(const QString& text = {},
                                  std::optional<double> progress = std::nullopt);
  // The same, also ended when `owner` is destroyed.
  [[nodiscard]] BusyHold holdBusy(const QObject& owner, const QString& text = {},
                                  std::optional<double> progress = std::nullopt);

  [[nodiscard]] bool toastVisible() const { return toast.visible; }
  [[nodiscard]] QString toastText() const { return toast.text; }
  [[nodiscard]] bool toastCentered() const { return toast.centered; }
  [[nodiscard]] bool toastOnTop() const { return toast.onTop; }
  [[nodiscard]] QColor toastColor() const { return toast.background; }
  [[nodiscard]] bool hasToastColor() const { return toast.background.isValid(); }
  [[nodiscard]] bool busy() const { return overlay.busy; }
  [[nodiscard]] QString busyText() const { return overlay.text; }
  [[nodiscard]] bool hasProgress() const { return overlay.progress.has_value(); }
  [[nodiscard]] double progress() const { return overlay.progress.value_or(0.0); }

 Q_SIGNALS:
  void toastChanged();
  void busyChanged();

 private:
  struct Toast {
    bool visible = false;
    QString text{};
    bool centered = false;
    bool onTop = false;
    QColor background{};
    bool operator==(const Toast&) const = default;
  };
  struct Overlay {
    bool busy = false;
    QString text{};
    std::optional<double> progress{};
    bool operator==(const Overlay&) const = default;
  };

  struct Hold {
    Overlay shown;
    QMetaObject::Connection ownerGone;
  };
  friend class BusyHold;

  void update(std::uint64_t hold, const QString& text, std::optional<double> progress);
  // An ended or unknown hold is ignored.
  void release(std::uint64_t hold);
  void setToast(Toast next);
  void setOverlay(Overlay next);
  void showNewestHold();
  void stopToastTimer();

  TimerSource& timers;
  Toast toast;
  Overlay overlay;
  // Newest last; a number is never given twice.
  std::map<std::uint64_t, Hold> holds;
  std::uint64_t nextHold = 1;
  std::optional<TimerSource::Handle> toastTimer;
};

}  // namespace veyrun
