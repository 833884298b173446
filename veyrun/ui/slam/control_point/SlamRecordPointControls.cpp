/*
 * Runs the record-point controls of the work page: it polls the scanner's mode, switches it, asks
 * before adding a point and sends the request. An add goes from beforeSetGcp() through the
 * dialog's confirm to addRecordPointWithName(), which picks the request for the model. On scanners
 * that take no name with the request, the name waits in `naming` until the scanner's callback
 * reports the new point's index. `switching` and `requesting` keep mode switches and adds from
 * overlapping, and every state change goes through setState(), which also works out the buttons.
 */
#include "ui/slam/control_point/SlamRecordPointControls.h"

#include <cmath>
#include <utility>

#include <QJsonObject>
#include <QJsonValue>

#include "app/Messages.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "slam/controllers/PellarController.h"
#include "slam/helper/RecordPointQuery.h"
#include "slam/models/DeviceState.h"
#include "slam/models/JsonReader.h"
#include "slam/models/SlamVersionInfo.h"
#include "utils/WholeNumber.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString controlsTag = QStringLiteral("SlamRecordPointControls");
const QString addStepTag = QStringLiteral("SlamControlPointControls");
// The name field of the add dialog, relative to the dialog body's folder.
const QString nameContentPath = QStringLiteral("../../ui/slam/control_point/GcpNameContent.qml");
// The feature panel's test shot keeps its spinner this long after the pictures arrived.
constexpr std::chrono::milliseconds featureShotWait{1000};

// For the log only. QMap runs in key order, so index 4 and from 0 always read "{from: 0, index:
// 4}".
QString callbackText(const std::optional<QMap<QString, QString>>& data) {
  if (!data) return QStringLiteral("null");
  QStringList fields;
  for (auto it = data->begin(); it != data->end(); ++it) fields << it.key() + ": " + it.value();
  return '{' + fields.join(QStringLiteral(", ")) + '}';
}

QString addTitleEnglish(SlamRecordPointType type) {
  switch (type) {
    case SlamRecordPointType::control:
      return QStringLiteral("Add GCP");
    case SlamRecordPointType::static_:
      return QStringLiteral("Add Static");
    case SlamRecordPointType::feature:
      return QStringLiteral("Add Feature");
  }
  return {};
}

// The mark of an add's answer: only an integer "mark_idex" marks the viewer.
std::optional<int> viewerMarkOf(const QJsonObject& answer) {
  const QJsonValue mark = answer.value(QStringLiteral("mark_idex"));
  // A missing key yields an undefined value, which fails this test just as a text does.
  if (!mark.isDouble()) return std::nullopt;
  return veyrun::wholeNumber<int>(mark.toDouble());
}

}  // namespace

// The initialisers say `this->deps` because the parameter of the same name hides the member and
// has already been moved from. Form and point controller are children of this object, so Qt
// deletes them with it.
SlamRecordPointControls::SlamRecordPointControls(RecordPointControlsDeps deps, QObject* parent)
    : QObject(parent),
      deps(std::move(deps)),
      form(new GcpNameForm(this)),
      pointController(new RecordPointController(
          RecordPointControllerDeps{.device = this->deps.device,
                                    .timers = this->deps.timers,
                                    .toasts = this->deps.toasts,
                                    .dialogs = this->deps.dialogs,
                                    .webDav = this->deps.webDav,
                                    .refreshInterval = this->deps.timings.listRefresh},
          this)),
      shotToasts(this->deps.toasts) {
  // Set directly, as there is nobody to notify yet. The mode counts as off until the first status
  // read answers.
  state.buttons = RecordPointButtons::of(this->deps.device.deviceType(), gates(), false);
}

SlamRecordPointControls::~SlamRecordPointControls() {
  // Each timer still running is cancelled here. The callbacks of the status and answer timers hold
  // a bare `this`, so none may fire after this point.
  dispose();
  clearNaming();
  if (clearTimer) deps.timers.cancel(*std::exchange(clearTimer, std::nullopt));
  if (answerTimer) deps.timers.cancel(*std::exchange(answerTimer, std::nullopt));
}

void SlamRecordPointControls::initState() {
  pointController->onInit();
  static_cast<void>(getCameraStatus());
  static_cast<void>(getRecordPointStatus());
  scheduleStatusPoll();
}

// May be called more than once: the destructor calls it again after the page did. The flag is set
// before the timer is stopped, and it also keeps a poll from arming the next one.
void SlamRecordPointControls::dispose() {
  if (disposed) return;
  disposed = true;
  pointController->onClose();
  stopStatusPoll();
}

// Read anew on each call instead of stored, because the version record can arrive or change with
// any read of the device.
RecordPointGates SlamRecordPointControls::gates() const {
  return RecordPointGates::of(deps.device.versionInfo());
}

void SlamRecordPointControls::setState(State next) {
  // Whatever the caller put into `buttons` is overwritten. Hence setState(state) is not idle: it
  // brings the buttons up to date when only the version record has changed.
  next.buttons = RecordPointButtons::of(deps.device.deviceType(), gates(), next.recordPointMode);
  if (next == state) return;
  state = next;
  emit changed();
}

void SlamRecordPointControls::setMode(bool next) {
  State moded = state;
  moded.recordPointMode = next;
  setState(moded);
}

void SlamRecordPointControls::scheduleStatusPoll() {
  // Drops a timer that is still pending, so that there is one chain of polls and not two.
  stopStatusPoll();
  statusTimer = deps.timers.startSingleShot(deps.timings.statusPoll, [this] {
    // The spent handle is emptied first. The next poll is then armed without waiting for this
    // one's answer.
    statusTimer.reset();
    static_cast<void>(getRecordPointStatus());
    if (!disposed) scheduleStatusPoll();
  });
}

void SlamRecordPointControls::stopStatusPoll() {
  if (statusTimer) deps.timers.cancel(*std::exchange(statusTimer, std::nullopt));
}

OwnedTask<bool> SlamRecordPointControls::getRecordPointStatus() {
  // The read shows no overlay of its own, so it closes none either.
  const auto result = co_await deps.device.getRecordPointStatus();
  // Either the read failed or it answered without a value. In both cases the mode keeps its last
  // known value, as a lost answer says nothing about the scanner.
  if (!result || !*result) {
    const QString why = result ? QStringLiteral("Empty result, null") : result.error().detail;
    LogUtils::e(controlsTag, QStringLiteral("getRecordPointStatus"),
                QStringLiteral("error getRecordPointStatus: ") + why);
    // The version record may have come with the read.
    setState(state);
    co_return false;
  }
  setMode(**result);
  LogUtils::i(
      controlsTag, QStringLiteral("getRecordPointStatus"),
      QStringLiteral("Current：") + (state.recordPointMode ? QStringLiteral("recordPoint on")
                                                           : QStringLiteral("recordPoint Off")));
  co_return true;
}

OwnedTask<> SlamRecordPointControls::getCameraStatus() {
  const auto camera = co_await deps.device.getIsCameraOn();
  State next = state;
  // A failed read counts as camera off, so startStatic() asks the operator first.
  next.isCameraOn = camera && camera->value_or(false);
  setState(next);
}

void SlamRecordPointControls::switchMode() {
  static_cast<void>(setRecordPointMode());
}

OwnedTask<bool> SlamRecordPointControls::setRecordPointMode() {
  // One switch at a time: a second tap would switch back.
  if (switching) co_return false;
  // Each return below clears this flag first. One that forgot to would leave the mode button dead.
  switching = true;
  const QString target = state.recordPointMode ? QStringLiteral("Off") : QStringLiteral("On");
  const QString operation = QStringLiteral("setRecordPointMode");
  // Brings `recordPointMode` up to the scanner's own value, so that the switch below starts from
  // what is really set and not from the last poll.
  co_await getRecordPointStatus();
  const auto work = co_await deps.device.getWorkStatus();
  // The answer itself is not used; the decision rests on the device's state, looked at after the
  // read.
  static_cast<void>(work);
  if (deps.device.state != DeviceState::Working) {
    switching = false;
    toast(QStringLiteral("slamPageControlPointModeFailedStopWork"),
          QStringLiteral("Operation failed: The device is not working!"));
    LogUtils::i(controlsTag, operation, QStringLiteral("Fail, device not working!"));
    co_return false;
  }
  // Held only from here on, so the refusal above shows no busy overlay. Both ways out release it
  // before their toast.
  BusyHold hold = deps.toasts.holdBusy(*this);
  LogUtils::i(controlsTag, operation, QStringLiteral("To set to: ") + target);
  // Only this controller type can open and close the mode; with another device the switch ends in
  // the failure toast.
  auto* pellar = dynamic_cast<PellarController*>(&deps.device);
  QString failure;
  if (!pellar) {
    failure = QStringLiteral("no GCP mode on this scanner");
  } else {
    const bool wasOn = state.recordPointMode;
    // GCC 12 mishandles a co_await inside a conditional expression: one named wait each.
    ControlResult<bool> done = false;
    if (wasOn) {
      done = co_await pellar->closeRecordPoint();
    } else {
      done = co_await pellar->openRecordPoint();
    }
    // Opening the mode starts the count again: with -1 as the last index, the first point is
    // expected at index 0.
    if (!wasOn) lastRecordPointIndex = -1;
    if (!done) {
      failure = done.error().detail;
    } else if (pellar->recordPointStatus() != wasOn) {
      hold.release();
      switching = false;
      setMode(!wasOn);
      toast(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"));
      LogUtils::i(controlsTag, operation, QStringLiteral("Success set to ") + target);
      co_return true;
    } else {
      failure =
          QStringLiteral("Mode %1 not match as expected  %2")
              .arg(pellar->recordPointStatus() ? QStringLiteral("true") : QStringLiteral("false"),
                   target);
    }
  }
  hold.release();
  switching = false;
  toast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
  LogUtils::i(controlsTag, operation,
              QStringLiteral("Fail set to ") + target + QStringLiteral(", ") + failure);
  co_return false;
}

// Prepares the form for this type of point and opens the question. Nothing is sent from here; the
// request starts in the confirm callback.
void SlamRecordPointControls::beforeSetGcp(SlamRecordPointType type) {
  if (deps.device.state != DeviceState::Working) {
    toast(QStringLiteral("slamPageControlPointModeFailedStopWork"),
          QStringLiteral("Operation failed: The device is not working!"));
    LogUtils::i(controlsTag, QStringLiteral("beforeAddGcp"),
                QStringLiteral("Fail, device not working!"));
    return;
  }
  // The sorvik model gets the field whatever its version record says, other models only when the
  // record allows naming.
  const bool named = deps.device.deviceType() == SlamDeviceType::sorvik || gates().setName;
  form->setHasNameField(named);
  const bool withShot = type == SlamRecordPointType::feature && gates().featureTestShot;
  // Built at the first feature dialog that needs it and used again by later ones.
  if (withShot && !featureShot) {
    featureShot = std::make_unique<CaptureController>(
        deps.device, CaptureDeps{.timers = deps.timers,
                                 .toasts = shotToasts,
                                 .webDav = deps.webDav,
                                 .cacheFolder = deps.cacheFolder,
                                 .downloadedWait = featureShotWait});
  }
  // Null for the other types takes the capture panel of an earlier feature dialog off the form.
  form->setCapture(withShot ? featureShot.get() : nullptr);
  // Brings the message in line with the name now in the form. The empty name is valid, so an error
  // left from an earlier dialog disappears.
  form->validate();
  BaseDialogOptions options;
  options.title = Messages::text(QStringLiteral("slamPageControlPointAdd"), addTitleEnglish(type),
                                 {slamRecordPointTypeName(type)});
  options.content =
      named ? Messages::text(QStringLiteral("slamPageControlPointInputDescription"),
                             QStringLiteral("Please enter description information (optional)"))
            : Messages::text(QStringLiteral("slamPageControlPointAddConfirm"),
                             QStringLiteral("Add a ground control point now?"));
  // A plain question needs no form: without field and test shot the dialog shows just its text.
  if (named || withShot) {
    options.contentPath = nameContentPath;
    options.contentModel = form;
  }
  // The question closes whether or not the controls are still there.
  options.onConfirm = [life = life(), this, type](BaseDialog& dialog) {
    // Asked before `this` is touched. The dialog can outlive the controls and must still close
    // when confirmed.
    if (!life.alive()) {
      dialog.close();
      return;
    }
    static_cast<void>(addRecordPointWithName(type, QPointer<BaseDialog>(&dialog)));
  };
  options.onCancel = bound([this](BaseDialog& dialog) {
    dialog.close();
    // Starts the delay again, so that one clearing is pending at a time and an older one cannot
    // cut the newer delay short.
    if (clearTimer) deps.timers.cancel(*clearTimer);
    clearTimer = deps.timers.startSingleShot(deps.timings.clearAfterCancel, bound([this] {
                                               clearTimer.reset();
                                               form->clear();
                                             }));
  });
  static_cast<void>(deps.dialogs.showBaseDialog(DialogType::gcpConfirmDialog, std::move(options)));
}

// The dialog comes as a QPointer because it may be closed and deleted while the request is out.
OwnedTask<> SlamRecordPointControls::addRecordPointWithName(SlamRecordPointType type,
                                                            QPointer<BaseDialog> dialog) {
  if (type == SlamRecordPointType::static_) {
    co_await tryRecord(type);
    co_return;
  }
  // validate() has already put the rule's text into the form, so the dialog stays open for the
  // name to be corrected.
  if (!form->validate()) {
    LogUtils::i(addStepTag,
                deps.device.deviceType() == SlamDeviceType::pellar
                    ? QStringLiteral("beforeRecordPointPellar")
                    : QStringLiteral("beforeRecordPointSorvik"),
                QStringLiteral("Fail to valid name, input: ") + form->name() + ' ');
    co_return;
  }
  co_await tryRecord(type);
  // Closes whatever the outcome was; tryRecord()'s result is not looked at here.
  if (dialog) dialog->close();
  if (clearTimer) deps.timers.cancel(*clearTimer);
  clearTimer = deps.timers.startSingleShot(deps.timings.afterAnswer, bound([this] {
                                             clearTimer.reset();
                                             form->clear();
                                           }));
}

OwnedTask<bool> SlamRecordPointControls::tryRecord(SlamRecordPointType type) {
  // All models but pellar take the sorvik way.
  if (deps.device.deviceType() == SlamDeviceType::pellar) {
    co_return co_await addRecordPointPellar(type);
  }
  co_return co_await addRecordPointSorvik(type);
}

// Lets the busy overlay and the block on further adds last a moment longer than the request
// itself. The hold moves into a member because it has to live until the timer fires. If an earlier
// delay is still running, it is replaced by a full new one.
void SlamRecordPointControls::endRequestSoon(BusyHold hold) {
  answered = std::move(hold);
  if (answerTimer) deps.timers.cancel(*answerTimer);
  answerTimer = deps.timers.startSingleShot(deps.timings.afterAnswer, [this] {
    answerTimer.reset();
    answered.release();
    requesting = false;
  });
}

OwnedTask<bool> SlamRecordPointControls::addRecordPointSorvik(SlamRecordPointType type) {
  const QString operation = QStringLiteral("addRecordPointSorvik");
  // Refreshes the version record that gates() reads below; the answer itself is not needed.
  const auto version = co_await deps.device.getVersion();
  static_cast<void>(version);
  // Asked after the wait, not before. Two taps may both wait for the version, but there is no
  // co_await between this test and setting the flag, so the first to go on shuts the other out.
  if (requesting) co_return false;
  if (!deps.device.isConnected()) {
    toast(QStringLiteral("slamWorkPageStatusDisconnect"), QStringLiteral("Disconnected"));
    LogUtils::i(controlsTag, operation, QStringLiteral("Fail, not connected"));
    co_return false;
  }
  BusyHold hold = deps.toasts.holdBusy(*this);
  requesting = true;
  // A copy, as the operator or the clear timer may change the form while the request is out.
  const QString name = form->name();
  std::optional<QJsonObject> result;
  if (gates().recordPointList) {
    result = co_await deps.device.recordPointByType(type, name);
  } else {
    // Without the list gate the scanner gets the name alone, and the type is not sent.
    result = co_await deps.device.recordPointWithOnlyName(name);
  }
  // Called before the outcome is judged, so the block ends after a failed request just as after a
  // good one.
  endRequestSoon(std::move(hold));
  // Only the integer 1 is success; no answer, no status or another number is a failure.
  const bool ok = result && JsonReader::integerOf(result->value(QStringLiteral("status"))) == 1;
  if (ok) {
    // The mark is an extra: without it, or without a viewer, the point still counts as added.
    if (const auto mark = viewerMarkOf(*result); mark && deps.viewer) {
      static_cast<void>(deps.viewer->setMarkPoint(*mark));
    }
  }
  toast(ok ? QStringLiteral("operationSucceeded") : QStringLiteral("operationFailed"),
        ok ? QStringLiteral("Succeed!") : QStringLiteral("Operation failed!"));
  LogUtils::i(controlsTag, operation, ok ? QStringLiteral("Success") : QStringLiteral("Fail"));
  co_return ok;
}

// Works only while the mode is on. The name travels in one of two ways: inside the request when
// the scanner allows it, or in a second call once the callback has told the point's index. With
// neither gate open, the point is recorded without its name.
OwnedTask<bool> SlamRecordPointControls::addRecordPointPellar(SlamRecordPointType type) {
  const auto version = co_await deps.device.getVersion();
  static_cast<void>(version);
  // Tested after the version read, for the mode may have been switched off in the meantime.
  if (requesting || !state.recordPointMode) co_return false;
  if (!deps.device.isConnected()) {
    toast(QStringLiteral("slamWorkPageStatusDisconnect"), QStringLiteral("Disconnected"));
    LogUtils::i(controlsTag, QStringLiteral("addRecordPoint"),
                QStringLiteral("Device not connected"));
    co_return false;
  }
  BusyHold hold = deps.toasts.holdBusy(*this);
  requesting = true;
  const QString name = form->name();
  const RecordPointGates allowed = gates();
  bool ok = false;
  if (allowed.addWithName) {
    const auto result = co_await deps.device.recordPointByType(type, name);
    ok = result && JsonReader::integerOf(result->value(QStringLiteral("status"))) == 1;
  } else {
    if (allowed.setName) {
      LogUtils::i(addStepTag, QStringLiteral("addRecordPointPellar"),
                  QStringLiteral("Support recordPoint name, version：") +
                      QString::number(deps.device.version().value_or(0)));
      // Set up before the request goes out, because the callback may come before the request's own
      // answer. After a last index of 3, the new point is expected at 4.
      awaitNaming(lastRecordPointIndex + 1, name);
    }
    const auto recorded = co_await deps.device.recordPoint();
    ok = recorded && *recorded;
  }
  endRequestSoon(std::move(hold));
  if (!ok) {
    toast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
    LogUtils::i(controlsTag, QStringLiteral("addRecordPointPellar"), QStringLiteral("Fail"));
    co_return false;
  }
  toast(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"));
  std::optional<QMap<QString, QString>> noData;
  // Reports this request's own success through the callback path. No data stands for "no index
  // known yet", which the handler there tells apart from a real callback.
  co_await onRecordPoint(std::move(noData));
  LogUtils::i(controlsTag, QStringLiteral("addRecordPointPellar"), QStringLiteral("Success"));
  co_return true;
}

void SlamRecordPointControls::awaitNaming(qint64 expected, QString name) {
  // A new add replaces a name still waiting, whose timeout must not report the new one as failed.
  clearNaming();
  const int id = ++namings;
  const TimerSource::Handle timeout =
      deps.timers.startSingleShot(deps.timings.namingTimeout, bound([this, id] {
                                    // The id ties the timeout to its own naming. If naming 1 was
                                    // replaced by naming 2, a late timeout of 1 finds id 2 and
                                    // leaves it alone.
                                    if (!naming || naming->id != id) return;
                                    naming.reset();
                                    failNaming(QStringLiteral("no record point callback in time"));
                                  }));
  naming = Naming{.expectedIndex = expected, .name = std::move(name), .timeout = timeout, .id = id};
}

void SlamRecordPointControls::clearNaming() {
  if (naming) deps.timers.cancel(naming->timeout);
  naming.reset();
}

void SlamRecordPointControls::failNaming(const QString& why) {
  toast(QStringLiteral("slamPageControlPointAddFailedNameGcp"),
        QStringLiteral("Failed to set GCP point name!"));
  LogUtils::e(controlsTag, QStringLiteral("beforeRecordPointPellar"), why);
}

// Needs `naming` to be set; the caller checks it.
OwnedTask<> SlamRecordPointControls::runNaming(qint64 index) {
  // Copied and cleared before the first wait. From here neither the timeout nor a second callback
  // can take up the same name again.
  const Naming pending = *naming;
  clearNaming();
  // A lower index belongs to a point recorded earlier. With 4 expected, 3 is refused, while 4 or 5
  // is accepted and the name goes to the index that was reported.
  if (index < pending.expectedIndex) {
    failNaming(QStringLiteral("recordPointIndex doesn't match, expect:%1, actual:%2")
                   .arg(pending.expectedIndex)
                   .arg(index));
    co_return;
  }
  const SlamDeviceType model = deps.device.deviceType();
  bool ok = false;
  // On other models no call is made, and the naming ends as failed.
  if (model == SlamDeviceType::pellar || model == SlamDeviceType::unknown) {
    const auto named =
        co_await deps.device.setRecordPointName(static_cast<int>(index), pending.name);
    ok = named && *named;
  }
  if (!ok) {
    failNaming(QStringLiteral("setRecordPointNamePellar failed"));
    co_return;
  }
  const SlamRecordPoint point{.name = pending.name, .index = index};
  LogUtils::i(
      controlsTag, QStringLiteral("beforeRecordPointPellar"),
      QStringLiteral("Succeed set recordPoint %1 name, %2").arg(index).arg(point.toString()));
}

// Passes a callback on by model. As long as the model is unknown, the callback is dropped.
OwnedTask<> SlamRecordPointControls::onRecordPoint(std::optional<QMap<QString, QString>> data) {
  switch (deps.device.deviceType()) {
    case SlamDeviceType::pellar:
      co_await onRecordPointPellar(std::move(data));
      co_return;
    case SlamDeviceType::unknown:
      co_return;
    default:
      onRecordPointSorvik(data);
      co_return;
  }
}

OwnedTask<> SlamRecordPointControls::onRecordPointPellar(
    std::optional<QMap<QString, QString>> data) {
  const QString operation = QStringLiteral("onRecordPointPellar");
  LogUtils::i(controlsTag, operation, QStringLiteral("data: ") + callbackText(data));
  // Scanners with a point list need none of what follows, neither the index count nor the naming
  // nor this toast.
  if (gates().recordPointList) co_return;
  if (data) {
    // Stored for each callback that brings data, since the next add derives its expected index
    // from it.
    lastRecordPointIndex = recordPointNumber(*data, QStringLiteral("index"));
    const qint64 from = recordPointNumber(*data, QStringLiteral("from"));
    // Only a callback with `from` 0 sets off the naming, and only when a name is waiting.
    if (from == 0 && naming) {
      co_await runNaming(lastRecordPointIndex);
    }
    // The toast below is for data whose `from` is 1, for an empty map and for no data. A callback
    // with `from` 0 ends here, after its naming.
    if (!data->isEmpty() && data->value(QStringLiteral("from")) != QLatin1String("1")) co_return;
  }
  // With data the index was just stored. Without data the point is the one after the last known,
  // so 3 gives 4; the stored index stays at 3 until the scanner's callback comes.
  const qint64 n = data ? lastRecordPointIndex : lastRecordPointIndex + 1;
  LogUtils::i(controlsTag, operation,
              QStringLiteral("Success add recordPoint %1,  %2").arg(n).arg(callbackText(data)));
  toast(QStringLiteral("slamPageControlPointAddSuccess"), QStringLiteral("Add GCP successfully"));
}

// Filters callbacks as the pellar handler does but has no naming step, because the sorvik requests
// already carry the name.
void SlamRecordPointControls::onRecordPointSorvik(
    const std::optional<QMap<QString, QString>>& data) {
  LogUtils::i(controlsTag, QStringLiteral("onRecordPointSorvik"), callbackText(data));
  if (gates().recordPointList) return;
  if (data && !data->isEmpty() && data->value(QStringLiteral("from")) != QLatin1String("1")) return;
  const qint64 n = data ? lastRecordPointIndex : lastRecordPointIndex + 1;
  LogUtils::i(controlsTag, QStringLiteral("onRecordPoint"),
              QStringLiteral("Success add recordPoint %1,  %2").arg(n).arg(callbackText(data)));
  toast(QStringLiteral("slamPageControlPointAddSuccess"), QStringLiteral("Add GCP successfully"));
}

void SlamRecordPointControls::startStatic() {
  // The camera is no condition for a static point: when it is off, the operator is asked and may
  // go on.
  if (state.isCameraOn) {
    showStaticCountDown();
    return;
  }
  static_cast<void>(deps.dialogs.showSimpleDialog(
      DialogType::recordPointStaticNoCamera,
      SimpleDialogOptions{
          .title = Messages::text(QStringLiteral("slamPageControlPointStaticMode"),
                                  QStringLiteral("Static")),
          .content = Messages::text(
              QStringLiteral("slamPageControlPointStaticModeCameraNotOn"),
              QStringLiteral("SLAM camera is not turned on. Do you want to continue?")),
          .cancelText = std::nullopt,
          .confirmText = Messages::text(QStringLiteral("confirm"), QStringLiteral("Confirm")),
          .onCancel = {},
          .onConfirm = bound([this](BaseDialog&) { showStaticCountDown(); }),
          .showCancel = true}));
}

void SlamRecordPointControls::showStaticCountDown() {
  // The hook is optional; the signal is sent either way.
  if (deps.onStaticCountDown) deps.onStaticCountDown();
  emit staticCountDownRequested();
}

void SlamRecordPointControls::openPointList() {
  State next = state;
  next.pointListOpen = true;
  setState(next);
}

void SlamRecordPointControls::closePointList() {
  State next = state;
  next.pointListOpen = false;
  setState(next);
}

void SlamRecordPointControls::toast(const QString& key, const QString& english) {
  deps.toasts.showToast(Messages::text(key, english));
}

}  // namespace veyrun
