/*
 * Turns the bloc's state into page texts and flags, the page's edits into bloc events, and runs
 * one progress dialog on the shared modal layer. Edits go out through add(); answers come back on
 * two subscriptions, states to onState() and messages to onMessage(). A start message shows the
 * dialog, progress messages update its counts, and an error or the opening of the stored point
 * closes it. The height text is held here because what is being typed can differ in form from the
 * number in the state.
 */
#include "kavo/ui/measure/PointMeasureController.h"

#include <QColor>
#include <QVariantMap>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/Navigator.h"
#include "utils/NumberText.h"

namespace kavo {
namespace {

// Black at alpha 60 behind the progress dialog.
const QColor progressBarrier(0, 0, 0, 60);

// The height a text shows; none when it does not read as a number.
std::optional<double> heightOf(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

// The member deps is declared before shownHeight, so the bloc can already be read for the first
// height text. Both listeners and the feedback exist before InitialPointMeasure is added, so
// nothing that event causes is missed.
PointMeasureController::PointMeasureController(Deps given, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      shownHeight(veyrun::numberText(deps.bloc->state().antennaHeight)) {
  stateSubscription =
      deps.bloc->listenState([this](const PointMeasureState& state) { onState(state); });
  messageSubscription =
      deps.bloc->listenNotice([this](const PointMeasureMessage& message) { onMessage(message); });
  feedback = std::make_unique<PointMeasureFeedback>(PointMeasureFeedback::Deps{
      .bloc = *deps.bloc,
      .speech = deps.speech,
      .toasts = deps.toasts,
      .openPoint = [this](const QString& pointId) { openPoint(pointId); }});
  deps.bloc->add(InitialPointMeasure{});
}

// The dialog goes first because its properties hold a pointer to this object. The feedback keeps a
// reference to the bloc and is dropped before the bloc closes.
PointMeasureController::~PointMeasureController() {
  closeDialog();
  feedback.reset();
  deps.bloc->close();
}

QString PointMeasureController::nameText() const {
  return deps.bloc->state().name.value();
}

QString PointMeasureController::nameError() const {
  // Shown also before the first edit.
  return deps.bloc->state().name.isValid() ? QString() : l10n::S::current().waringOfEmpty();
}

QStringList PointMeasureController::samplingTabs() const {
  QStringList tabs;
  for (const int value : samplingTimesValues) tabs << QString::number(value);
  return tabs;
}

int PointMeasureController::samplingIndex() const {
  return deps.bloc->state().samplingTimesIndex;
}

bool PointMeasureController::isMeasuring() const {
  return deps.bloc->state().measureState == MeasureState::measuring;
}

bool PointMeasureController::canStart() const {
  const PointName& name = deps.bloc->state().name;
  // A pure name blocks the start even if its text is valid, whereas nameError() looks at validity
  // alone.
  return !isMeasuring() && !name.isPure() && name.isValid();
}

void PointMeasureController::editName(const QString& text) {
  deps.bloc->add(PointNameChanged{text});
}

void PointMeasureController::chooseSampling(int index) {
  // PointMeasureState::samplingTimes() reads the table with at(), which throws for an index
  // outside 0 to 4.
  if (index < 0 || index >= static_cast<int>(samplingTimesValues.size())) return;
  deps.bloc->add(SamplingTimesChanged{index});
}

void PointMeasureController::editHeight(const QString& text) {
  // The field keeps what was typed until the next state says otherwise.
  if (shownHeight != text) {
    shownHeight = text;
    Q_EMIT stateChanged();
  }
  deps.bloc->add(AntennaHeightChanged{text});
}

void PointMeasureController::start() {
  deps.bloc->add(StartPointMeasure{});
}

void PointMeasureController::cancel() {
  // The dialog stays up here; it closes when a measureError message arrives or a stored point is
  // opened.
  deps.bloc->add(StopPointMeasure{});
}

void PointMeasureController::openSchematic() {
  deps.navigator.pushPage({deps.schematicPage, {}});
}

void PointMeasureController::onState(const PointMeasureState& state) {
  // An emptied field or one that no longer reads as a number shows the height again.
  const std::optional<double> shown = heightOf(shownHeight);
  // Numbers are compared, not texts: with a state of 1.5 a typed "1.50" stays as it is, while
  // "1.5x" is replaced by the state's number.
  if (!shown || *shown != state.antennaHeight)
    shownHeight = veyrun::numberText(state.antennaHeight);
  Q_EMIT stateChanged();
}

void PointMeasureController::onMessage(const PointMeasureMessage& message) {
  switch (message.type) {
    case PointMeasureMessageType::measureStart: {
      // Reset before the dialog is shown, so it does not open with the counts of the previous run.
      progress = {};
      Q_EMIT progressChanged();
      ModalLayer::Modal modal;
      modal.source = deps.progressDialog;
      // The dialog binds to this object, and dialogShows() uses the same property to recognise it.
      modal.properties = {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(this)}};
      modal.barrierDismissible = false;
      modal.barrierColor = progressBarrier;
      deps.modal.show(std::move(modal));
      break;
    }
    case PointMeasureMessageType::measuring:
      // std::get throws if the payload does not match the type; the factories of
      // PointMeasureMessage keep the two paired.
      progress = std::get<MeasureProgress>(message.data);
      Q_EMIT progressChanged();
      break;
    case PointMeasureMessageType::measureError:
      closeDialog();
      break;
    case PointMeasureMessageType::measureSuccess:
      // The feedback opens the point in the dialog's place.
      break;
  }
}

void PointMeasureController::openPoint(const QString& pointId) {
  // Closed before the push, so the dialog does not remain over the detail page.
  closeDialog();
  deps.navigator.pushNamed(QStringLiteral("/coord/CoordDetailPage"),
                           QVariantMap{{QStringLiteral("pointId"), pointId}});
}

bool PointMeasureController::dialogShows() const {
  // The layer is shared, so the source alone is not enough: the same dialog opened by another
  // controller must not be closed from here.
  return deps.modal.active() && deps.modal.source() == deps.progressDialog &&
         deps.modal.properties().value(QStringLiteral("controller")).value<QObject*>() == this;
}

void PointMeasureController::closeDialog() {
  if (dialogShows()) deps.modal.close();
}

}  // namespace kavo
