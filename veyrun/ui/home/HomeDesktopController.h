#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "generated/ravlo/ViewModes.h"
#include "slam/helper/BrokerProblem.h"
#include "slam/src/protocol/TcpConnectionSettings.h"
#include "ui/home/ConnectMode.h"
#include "ui/home/PreviewSettings.h"
#include "ui/home/RelayTrouble.h"
#include "ui/slam/SlamViewControlPanelController.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class AppWindowOnTop;
class CloudEnginManager;
class PreviewSubscriber;
class PreviewWindow;
class RelayProcess;
class SlamSettingRepo;
class Snackbar;
class TcpConnection;
class WallClock;
class WindowCloseGuard;

// What the desktop console works with; every reference outlives the controller.
struct HomeDesktopDeps {
  CloudEnginManager& engine;
  PreviewWindow& window;
  AppWindowOnTop& appWindow;
  PreviewSubscriber& subscriber;
  Snackbar& snackbar;
  // Runs the 1 s byte-rate tick.
  TimerSource& timers;
  // Names LAS files.
  const WallClock& clock;
  // The maker's model table: the model of a serial number.
  const SlamSettingRepo& models;
  PreviewSettings settings;
  TcpConnectionSettings relayConnection{};
  // The app window's exit confirmation; none where there is no such window.
  QPointer<WindowCloseGuard> closeGuard{};
};

// The desktop preview console: the connection mode and its inputs, starting a source and
// opening the viewer window, the relay's byte counter, LAS recording and the view settings of
// the side panel. Closing the viewer window always ends LAS recording, the MQTT subscription,
// the on-top state, the relay connection and the relay, in that order. A relay that ends by
// itself closes the window and tells the user why. UI thread only. The base is named in full
// so that the type registration finds the view panel's controller as its QML prototype.
class HomeDesktopController : public veyrun::SlamViewControlPanelController, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the home page's state")
  // ConnectMode as int.
  Q_PROPERTY(int connectMode READ connectModeValue NOTIFY stateChanged)
  Q_PROPERTY(bool followMode READ followMode NOTIFY stateChanged)
  Q_PROPERTY(bool lasRecording READ lasRecording NOTIFY stateChanged)
  Q_PROPERTY(QString lasFolder READ lasFolder NOTIFY stateChanged)
  // ViewDimension as int.
  Q_PROPERTY(int viewDimension READ viewDimensionValue NOTIFY stateChanged)
  Q_PROPERTY(QString serialText READ serialText WRITE setSerialText NOTIFY stateChanged)
  Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY stateChanged)
  Q_PROPERTY(qint64 bytesReceived READ bytesReceived NOTIFY bytesChanged)
  Q_PROPERTY(qint64 bytesPerSecond READ bytesPerSecond NOTIFY bytesChanged)
  Q_PROPERTY(bool windowOpened READ windowOpened NOTIFY windowOpenedChanged)
  // What the link is doing: connecting, what keeps the relay from linking (while it keeps
  // trying), linked, or why the relay ended; empty when idle.
  Q_PROPERTY(QString linkStatusText READ linkStatusText NOTIFY stateChanged)
  // Why "Internet" mode cannot receive (no password suffix, the broker's refusal, no broker);
  // empty while its client is connected.
  Q_PROPERTY(QString internetStatusText READ internetStatusText NOTIFY stateChanged)

 public:
  static constexpr double initialDesktopPointSize = 2.0;
  static constexpr auto initialSerialText = "QUILLON240012345";
  static constexpr std::chrono::milliseconds rateTick{1000};
  // Title of every error snackbar.
  static constexpr auto errorTitle = "错误";
  static constexpr auto linkConnectingText = "Connecting to the scanner through the relay…";
  static constexpr auto linkUpText = "Linked to the scanner";

  explicit HomeDesktopController(HomeDesktopDeps deps, QObject* parent = nullptr);
  ~HomeDesktopController() override;

  [[nodiscard]] ConnectMode connectMode() const { return state.mode; }
  [[nodiscard]] int connectModeValue() const { return static_cast<int>(state.mode); }
  [[nodiscard]] bool followMode() const { return state.followMode; }
  [[nodiscard]] bool lasRecording() const { return state.lasRecording; }
  [[nodiscard]] QString lasFolder() const { return state.lasFolder; }
  [[nodiscard]] ViewDimension viewDimension() const { return state.dimension; }
  [[nodiscard]] int viewDimensionValue() const { return static_cast<int>(state.dimension); }
  [[nodiscard]] QString serialText() const { return state.serial; }
  [[nodiscard]] QString codeText() const { return state.code; }
  [[nodiscard]] QString linkStatusText() const;
  [[nodiscard]] QString internetStatusText() const;
  [[nodiscard]] qint64 bytesReceived() const { return bytes.received; }
  [[nodiscard]] qint64 bytesPerSecond() const { return bytes.perSecond; }
  [[nodiscard]] bool windowOpened() const;
  // The relay is running.
  [[nodiscard]] bool isRelayRunning() const;
  // A relay connection exists (connected or still trying).
  [[nodiscard]] bool hasRelayConnection() const { return relayConnection != nullptr; }

  void setSerialText(const QString& text);
  void setCodeText(const QString& text);

  // Reads the viewer's settings, makes the MQTT subscriber and listens for the app's exit.
  Q_INVOKABLE void onInit() override;
  // Runs the close sequence now and on every close of the viewer window.
  Q_INVOKABLE void onReady();
  // Ends the relay connection, the subscription and the relay.
  Q_INVOKABLE void onClose();

  // Starts the current mode's source and opens the viewer window; an error shows a snackbar
  // and opens nothing. The outcome arrives as state.
  Q_INVOKABLE void startPreview();
  // The same, for callers that wait for the start to be done.
  OwnedTask<> runStartPreview();
  // The user confirmed leaving the app: the relay goes with it. Asking to close alone
  // keeps the preview, since the user may still cancel.
  Q_INVOKABLE void onExitConfirmed();

  // ConnectMode as int; out-of-range values are ignored.
  Q_INVOKABLE void switchConnectMode(int mode);
  void switchConnectMode(ConnectMode mode);
  // ViewDimension as int.
  Q_INVOKABLE void setViewDimension(int dimension);
  void setViewDimension(ViewDimension dimension);
  Q_INVOKABLE void switchFollowMode();
  Q_INVOKABLE void setPointSize(double value) override;
  // Turns LAS recording on (into a new file; a running recording restarts) or off. On when
  // the folder can be created and written; otherwise it stays off and the user is told.
  Q_INVOKABLE void setPointCloudToLasFileEnable(bool enable);
  // False, changing nothing, while the viewer records.
  Q_INVOKABLE bool setLasSavePath(const QString& folder);

  // The point size is raised to at least 1 on every read.
  void initValue() override;
  // The language changed: every text is read again.
  void refreshTexts();

 signals:
  void stateChanged();
  void bytesChanged();
  void windowOpenedChanged();

 private:
  // What the link is doing; its words are made on every read.
  struct Link {
    enum class Phase { idle, connecting, linked, ended };
    Phase phase = Phase::idle;
    // While connecting: what keeps the relay from linking now.
    RelayTrouble trouble = RelayTrouble::none;
    // Once ended: the relay's exit status and the last error it printed.
    int status = 0;
    QString lastLine;
    bool operator==(const Link&) const = default;
  };
  struct State {
    ConnectMode mode = ConnectMode::internet;
    bool followMode = false;
    bool lasRecording = false;
    QString lasFolder;
    ViewDimension dimension = ViewDimension::twoDimensional;
    QString serial = QString::fromLatin1(initialSerialText);
    QString code;
    // The relay ended by itself: its message stays until the next start.
    Link link;
    BrokerProblem internetProblem;
    // The user chose or confirmed "Internet": a missing setup concerns them now.
    bool internetAsked = false;
    // Counts language changes: the texts are made from the catalogue on every read.
    int languageChanges = 0;
    bool operator==(const State&) const = default;
  };
  struct Bytes {
    qint64 received = 0;
    qint64 perSecond = 0;
    bool operator==(const Bytes&) const = default;
  };

  void setState(State next);
  void setBytes(Bytes next);
  [[nodiscard]] OwnedTask<bool> startInternet();
  [[nodiscard]] OwnedTask<bool> startLink();
  void startRateTimer();
  void stopRateTimer();
  void onRateTick();
  void connectRelay(quint16 port);
  void onRelayTrouble(RelayTrouble trouble);
  // The relay's trouble, or connecting when it has none.
  [[nodiscard]] Link pendingLink() const;
  [[nodiscard]] static QString linkText(const Link& link);
  [[nodiscard]] bool linkEnded() const { return state.link.phase == Link::Phase::ended; }
  void onRelayExited(int status);
  void setLink(Link link);
  void disconnectRelay();
  void killRelay();
  void decodeData(const QByteArray& chunk);
  void onClosePreviewWindow();
  void showError(const QString& message);
  enum class TextField { serial, code };
  [[nodiscard]] bool refuseBadText(const QString& text, TextField field);
  [[nodiscard]] std::optional<QString> writableLasFolder();

  HomeDesktopDeps deps;
  State state;
  Bytes bytes;
  qint64 previousTotal = 0;
  std::optional<TimerSource::Handle> rateTimer;
  std::unique_ptr<RelayProcess> relay;
  std::unique_ptr<TcpConnection> relayConnection;
  RelayTrouble relayTrouble = RelayTrouble::none;
  bool relayUp = false;
  Subscription relayChunks;
  Subscription windowWatch;
  Subscription internetProblem;
  QMetaObject::Connection exitConnection;
};

}  // namespace veyrun
