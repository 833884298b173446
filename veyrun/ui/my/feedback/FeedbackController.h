#pragma once

#include <chrono>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/IntPreference.h"
#include "app/TextPreference.h"
#include "widgets/dialog/TimerSource.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace veyrun {

class Global;
class Navigator;
class Preferences;
class ToastService;

// Where the feedback form goes; the tests point it at loopback.
struct FeedbackSettings {
  static constexpr TextPreference baseUrlPreference{"Feedback.baseUrl",
                                                    "https://feedback.orvelrobotics.com"};
  static constexpr IntPreference timeoutPreference{"Feedback.timeoutMs", 30000, 1000, 600000};

  QString baseUrl = baseUrlPreference.defaultText();
  std::chrono::milliseconds timeout{timeoutPreference.defaultValue};

  // The installation's settings, each its default where none is stored.
  [[nodiscard]] static FeedbackSettings fromPreferences(const Preferences& preferences);
};

// The feedback form: at least 10 characters of free text, sent to the maker's feedback service
// over a client of its own (no token, no envelope). One submission at a time. UI thread only.
class FeedbackController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AccountPages for its page")
  Q_PROPERTY(QString text READ text NOTIFY stateChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
  Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
  Q_PROPERTY(QString hint READ hint CONSTANT)
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)

 public:
  static constexpr int minLength = 10;
  static constexpr int maxChars = 500;
  static constexpr int maxLines = 50;

  struct Deps {
    QNetworkAccessManager& network;
    Global& global;
    Navigator& navigator;
    ToastService& toasts;
    TimerSource& timers;
    FeedbackSettings settings;
  };
  explicit FeedbackController(Deps deps, QObject* parent = nullptr);
  ~FeedbackController() override;

  [[nodiscard]] QString text() const { return state.typed; }
  [[nodiscard]] bool canSend() const { return state.typed.size() >= minLength && !state.busy; }
  [[nodiscard]] bool submitting() const { return state.busy; }
  [[nodiscard]] QString hint() const;
  [[nodiscard]] int maxLength() const { return maxChars; }

  // Takes the edit when it keeps to 500 characters and 50 lines; false when refused.
  Q_INVOKABLE bool setText(const QString& text);
  Q_INVOKABLE void confirm();

  // The form body: each value percent-encoded on its own, a field without a value as its bare
  // name, so the typed text can neither add nor change fields.
  [[nodiscard]] static QByteArray formBody(const QString& text, const std::optional<QString>& phone,
                                           const std::optional<QString>& email);

 Q_SIGNALS:
  void stateChanged();

 private:
  struct State {
    QString typed;
    bool busy = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void finish(QNetworkReply* reply);
  void fail(const QString& reason);
  void setBusy(bool value);

  Deps deps;
  State state;
  QPointer<QNetworkReply> reply;
  std::optional<TimerSource::Handle> timeout;
};

}  // namespace veyrun
