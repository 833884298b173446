/*
 * Stands up one emulated scanner with the controller, live-data hub, toasts, dialog queue and
 * viewer that the record-point controls need, so tests can drive them without hardware. The
 * constructor starts the emulator, points the controller at its port and wires the callback server
 * into the hub; started and callbackReady tell whether that worked. A test then usually sets the
 * scanner's state, calls startJob() and opens the controls. Timers run on a manual clock that
 * stands still until the test advances it, while network answers arrive in real time.
 */
#pragma once

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include "BuildPath.h"
#include "ScannerEmulator.h"
#include "app/Preferences.h"
#include "flavors/Flavor.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/service/LiveHttpPorts.h"
#include "slam/service/SlamHttp.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/slam/control_point/SlamRecordPointControls.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

// The dialog layer of a test without a window: it keeps the dialog on screen for the test to
// press its buttons.
class HeldDialogLayer final : public DialogLayer {
 public:
  // The dismissed callback is copied into the connection, so it still works after a later dialog
  // has replaced current. The dialog is also the connection's context, which ends the connection
  // with it.
  void present(const DialogRequest& request) override {
    current = request;
    shown = request.dialog;
    ++presented;
    // As the window's layer does: the queue hears of the close at once.
    QObject::connect(request.dialog, &BaseDialog::closeRequested, request.dialog,
                     [dismissed = request.dismissed] {
                       if (dismissed) dismissed();
                     });
  }
  // The queue deletes a closed dialog a turn later: the guard tells it has gone.
  [[nodiscard]] BaseDialog* dialog() const {
    // Null when nothing was presented, when the dialog is closing and when it has been deleted, so
    // a non-null result is a dialog whose buttons can still be pressed.
    return shown && !shown->isClosing() ? shown.data() : nullptr;
  }
  DialogRequest current;
  QPointer<BaseDialog> shown;
  // Counts presentations and does not drop on close, so a test can tell a second dialog from the
  // first one still being up.
  int presented = 0;
};

// Every toast the service showed, in order.
class ToastRecord : public QObject {
 public:
  explicit ToastRecord(ToastService& service) {
    // The signal also comes when a toast disappears; the visibility check keeps that from adding
    // an entry.
    QObject::connect(&service, &ToastService::toastChanged, this, [this, &service] {
      if (service.toastVisible()) shown << service.toastText();
    });
  }
  QStringList shown;
};

// One scanner on the emulator with its controller, the app's callback server and live-data hub
// wired to the controls as the work page wires them, the viewer on its test double, and the
// shell's toasts and dialog queue on manual timers.
struct ControlPointWorld {
  struct Options {
    emulator::ScannerModel model = emulator::ScannerModel::sorvik;
    QString serial = QStringLiteral("SORVIK2204001");
    std::optional<qint64> firmware = std::nullopt;
    QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1"));
    WebDavSettings webDav = {};
  };

  explicit ControlPointWorld(Options options)
      : scanner({.model = options.model, .serial = options.serial, .address = options.address}),
        webDav(options.webDav) {
    // The flavour is global to the process, so it is set once and later worlds in the same test
    // binary leave it alone.
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    scanner.state().firmwareVersion = options.firmware;
    // The emulator has to be started before its port is read; the controller's HTTP and RPC calls
    // both go to that one port.
    started = scanner.start();
    context.api.port = scanner.port();
    context.rpcPort = scanner.port();
    context.api.pellarHost = options.address.toString();
    context.api.sorvikHost = options.address.toString();
    // Retries finish at once instead of waiting in real time, which keeps failure tests short.
    context.backoff.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    context.toasts = &controllerToasts;
    context.firmware = &firmware;
    context.wifi = &wifi;
    BaseSlamDevice record;
    record.sn = options.serial;
    device = SlamControllerFactory::createController(record, context);
    device->setIp(options.address.toString());
    dialogs.attachLayer(layer);
    hub = std::make_unique<SlamDataHelper>(
        httpServers, tcpClient,
        SlamDataHelper::Deps{
            .findDevice = [this](const QString& sn) -> std::optional<SlamDataHelper::KnownDevice> {
              // Knows the one device of this world; any other serial number gets no result. Type
              // and address are read at the time of the call, so a later change to the controller
              // is seen.
              if (sn != device->sn.value_or(QString())) return std::nullopt;
              return SlamDataHelper::KnownDevice{.type = device->deviceType(),
                                                 .apiAddress = device->ip()};
            },
            .publish = {},
            .startPublisher = {},
            .now = [] { return QDateTime::currentDateTime(); },
            .supportFolder = [this] { return folders.get().appSupport; }});
    const LiveHttpPorts ports;
    // The callback server listens on an ephemeral port, so the number registered is not the one in
    // use. The real one is looked up and given to the emulator; it stays 0 if nothing is
    // listening.
    callbackReady = httpServers.registerPort(ports.callback).has_value();
    callbackPort = httpServers.listeningPort(ports.callback).value_or(0);
    scanner.callbacks().setTargetPort(callbackPort);
    test::await(hub->init());
    hub->setDevice(options.serial);
  }
  // The layer is declared after the queue and therefore destroyed before it, so it is detached
  // while both exist.
  ~ControlPointWorld() { dialogs.detachLayer(); }

  // The controls with the hub's record-point callbacks handed to them.
  SlamRecordPointControls& open() {
    controls = std::make_unique<SlamRecordPointControls>(
        RecordPointControlsDeps{.device = *device,
                                .timers = timers,
                                .toasts = toastService,
                                .dialogs = dialogs,
                                .viewer = &viewer,
                                .onStaticCountDown = [this] { ++staticCountDowns; },
                                .webDav = webDav,
                                .timings = {},
                                .cacheFolder = folders.path("cache")});
    // The callback is in place before initState() runs, so a record arriving early is not lost. It
    // checks the pointer because a test may drop the controls while the hub lives on.
    hub->setRecordPointCallback([this](const QMap<QString, QString>& data) {
      if (controls) static_cast<void>(controls->onRecordPoint(data));
    });
    controls->initState();
    return *controls;
  }
  // Connected, the job running and its run state read.
  void startJob() {
    // The state is set on the emulator first and then read through the controller, so the
    // controller learns it by its normal requests. A running job is status 2 on the first
    // generation and 1 otherwise.
    device->setConnectState(SlamConnectErrorState::connected);
    scanner.state().workStatus = scanner.state().isFirstGeneration() ? 2 : 1;
    static_cast<void>(test::await(device->getWorkStatus()));
    static_cast<void>(test::await(device->getVersion(true)));
  }
  // The second generation's cameras both on, as its camera information reports them.
  void camerasOn() {
    QJsonObject camera{{"name", "cameras"}, {"optCamState", 1}, {"corCamState", 1}};
    // Both cameras get the same fields under their own prefix, for example "optCamOpen" and
    // "corCamOpen".
    for (const QString& prefix : {QStringLiteral("opt"), QStringLiteral("cor")}) {
      camera.insert(prefix + "CamOpen", 1);
      camera.insert(prefix + "CamRecMode", 0);
      camera.insert(prefix + "CamEncShareMode", 0);
      camera.insert(prefix + "CamYuvShareMode", 0);
      camera.insert(prefix + "CamContShootMode", 0);
      camera.insert(prefix + "CamExpos", 2);
      camera.insert(prefix + "CamInter", 2);
    }
    auto reply = emulator::ScriptedReply::withEnvelope(
        {{"status", 0}, {"message", "success"}, {"data", camera}});
    reply.sticky = true;
    scanner.script().add("/sorvik/get_camera_info", reply);
  }
  void addListedPoint(const QString& name, int type = 1) {
    auto& points = scanner.state().recordPoints;
    // The index is the list's size before the append, so the first point added to an empty list
    // gets 0.
    points.append(QJsonObject{{"index", points.size()}, {"type", type}, {"name", name}});
  }
  [[nodiscard]] QStringList listedNames() const {
    QStringList names;
    // The emulator's state is reached through a non-const accessor; the cast serves reading alone
    // and nothing is changed.
    for (const auto& point : const_cast<ControlPointWorld*>(this)->scanner.state().recordPoints) {
      names << point.toObject().value("name").toString();
    }
    return names;
  }
  [[nodiscard]] int requestsTo(const QString& path) const {
    return static_cast<int>(scanner.requestsTo(path).size());
  }
  [[nodiscard]] QString lastQuery(const QString& path, const QString& key) const {
    const auto requests = scanner.requestsTo(path);
    if (requests.empty()) return QStringLiteral("<none>");
    return requests.back().queryValue(key).value_or(QStringLiteral("<absent>"));
  }
  [[nodiscard]] QStringList marks() const { return fake.callsOf("apiMarkCurrentPos"); }
  // Moves the manual clock on in steps, letting the requests each step starts finish.
  void advance(std::chrono::milliseconds by,
               std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
    // Whole steps are taken, so 600 ms makes six, and 250 ms makes three and moves the clock 300
    // ms. After each step the event loop runs for 5 ms of real time.
    for (std::chrono::milliseconds done{0}; done < by; done += step) {
      timers.advance(step);
      test::waitUntil([] { return false; }, std::chrono::milliseconds(5));
    }
  }

  // Declared first because the preference files and the cache paths below are taken from it during
  // construction, and so it also outlives them.
  TempFolders folders;
  emulator::ScannerEmulator scanner;
  bool started = false;
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList infoList{prefs};
  SlamHttp http{testHttpSettings()};
  SlamControlContext context{
      .http = http, .deviceInfo = infoList, .lastPosition = [] { return std::nullopt; }};
  RecordingToasts controllerToasts;
  FixedFirmware firmware;
  ScriptedWifi wifi;
  WebDavSettings webDav;
  ManualTimerSource timers;
  ToastService toastService{timers};
  ToastRecord toasts{toastService};
  OvDialog dialogs{timers};
  HeldDialogLayer layer;
  // Opens the same library path as the viewer below, which is how marks() can read back the calls
  // the viewer made.
  testing::FakeViewer fake{QString::fromUtf8(FAKE_RAVLO_UI_PATH)};
  Preferences viewerPrefs{folders.path("viewer.ini")};
  CloudEnginManager viewer{
      {.libraryPath = QString::fromUtf8(FAKE_RAVLO_UI_PATH), .cacheFolder = folders.path("cache")},
      viewerPrefs};
  HttpServerManager httpServers{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  SlamCloudPointDataClient tcpClient;
  std::unique_ptr<SlamDataHelper> hub;
  bool callbackReady = false;
  quint16 callbackPort = 0;
  // Declared before the controls, which hold a reference to the device, so that the controls are
  // destroyed first.
  std::unique_ptr<SlamDevice> device;
  std::unique_ptr<SlamRecordPointControls> controls;
  int staticCountDowns = 0;
};

}  // namespace veyrun::test
