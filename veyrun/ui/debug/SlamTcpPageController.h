#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "slam/controllers/SlamDeviceStore.h"
#include "utils/Observable.h"

namespace veyrun {

class SlamCloudPointDataClient;
class SlamDataHelper;

struct SlamTcpPageDeps {
  SlamCloudPointDataClient& client;
  SlamDataHelper& hub;
  // A controller for a record, not stored anywhere.
  std::function<SlamDevicePtr(const BaseSlamDevice&)> makeDevice;
  // Registers the work page controller that the embedded working view shows, for the sample
  // scanner; dropping the handle removes it. None: the page shows no working view.
  std::function<std::unique_ptr<QObject>(SlamDevicePtr)> registerWorkController = {};
};

// The TCP stream test: the live-stream client on a typed address, its payloads into the data
// hub, all three connections closed when the page goes. Works on a sample sorvik scanner, not
// the current one. UI thread only; the deps outlive it.
class SlamTcpPageController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the TCP stream page")
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY stateChanged)
  Q_PROPERTY(bool snackShown READ snackShown NOTIFY stateChanged)
  Q_PROPERTY(bool snackIsError READ snackIsError NOTIFY stateChanged)
  Q_PROPERTY(QString snackTitle READ snackTitle NOTIFY stateChanged)
  Q_PROPERTY(QString snackMessage READ snackMessage NOTIFY stateChanged)
  Q_PROPERTY(QString receivedText READ receivedText NOTIFY receivedChanged)
  Q_PROPERTY(QObject* device READ deviceObject CONSTANT)
  Q_PROPERTY(bool showsWorkingView READ showsWorkingView CONSTANT)

 public:
  static constexpr const char* sampleSsid = "sorvik_12345";
  static constexpr const char* sampleSerial = "SORVIK123456";

  explicit SlamTcpPageController(SlamTcpPageDeps deps, QObject* parent = nullptr);
  ~SlamTcpPageController() override;

  [[nodiscard]] QString address() const { return state.typed.value_or(QString()); }
  void setAddress(const QString& text);
  [[nodiscard]] bool snackShown() const { return state.snack.has_value(); }
  [[nodiscard]] bool snackIsError() const { return state.snack && state.snack->error; }
  [[nodiscard]] QString snackTitle() const { return state.snack ? state.snack->title : QString(); }
  [[nodiscard]] QString snackMessage() const {
    return state.snack ? state.snack->message : QString();
  }
  // The point-cloud packages the hub counted.
  [[nodiscard]] QString receivedText() const;
  [[nodiscard]] QObject* deviceObject() const { return sample.get(); }
  [[nodiscard]] const SlamDevicePtr& sampleDevice() const { return sample; }
  [[nodiscard]] bool showsWorkingView() const { return workController != nullptr; }

  // Checks the typed text, then points the sample scanner and the client at it.
  Q_INVOKABLE void connectTyped();
  Q_INVOKABLE void hideSnack();

 signals:
  void stateChanged();
  // Apart: the count moves with every package.
  void receivedChanged();

 private:
  struct Snack {
    bool error = false;
    QString title;
    QString message;
    bool operator==(const Snack&) const = default;
  };
  struct State {
    std::optional<QString> typed;
    std::optional<Snack> snack;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void showSnack(std::optional<Snack> snack);
  void connectTo(const QString& host);

  SlamTcpPageDeps deps;
  SlamDevicePtr sample;
  // After the sample: it goes first, with the views over it.
  std::unique_ptr<QObject> workController;
  State state;
  qint64 received = 0;
  Subscription counting;
};

}  // namespace veyrun
