/*
 * Connects the static-station page to its bloc: state changes become a signal for QML, and notices
 * become a toast or a dialog. The page's stop request travels the other way, as an event added to
 * the bloc. Both listeners are in place before the initial event is added and are cancelled before
 * the bloc closes.
 */
#include "kavo/ui/measure/StaticStationController.h"

#include <QPointer>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/Navigator.h"

namespace kavo {
namespace {

const QString rootRoute = QStringLiteral("/");
const QString pointCreateRoute = QStringLiteral("/coord/CoordCreatePage");

}  // namespace

StaticStationController::StaticStationController(std::unique_ptr<StaticStationBloc> bloc, Deps deps,
                                                 QObject* parent)
    : QObject(parent), controller(std::move(bloc)), deps(deps) {
  states = controller->listenState([this](const StaticStationState&) { Q_EMIT stateChanged(); });
  results = controller->listenNotice([this](StaticStationResult result) { onResult(result); });
  // Added last, so a notice or state raised by the initialisation already has its listener.
  controller->add(InitStaticStation{});
}

StaticStationController::~StaticStationController() {
  // Cancelling first keeps anything the bloc emits while closing from reaching this half-destroyed
  // object.
  states.cancel();
  results.cancel();
  controller->close();
}

void StaticStationController::stopWork() {
  if (!stopEnabled()) return;
  controller->add(StopPPK{});
}

void StaticStationController::onResult(StaticStationResult result) {
  const l10n::S s = l10n::S::current();
  switch (result) {
    case StaticStationResult::noDevice:
      showToast(deps.toasts, s.deviceNotConnected(), HintLevel::warning);
      break;
    case StaticStationResult::pointEmpty:
      showNoPoints();
      break;
    default:
      break;
  }
}

void StaticStationController::showNoPoints() {
  const l10n::S s = l10n::S::current();
  // The dialog may outlive the page; it leaves the page's routes itself.
  QPointer<veyrun::Navigator> navigator(&deps.navigator);
  // The callbacks capture these guarded pointers instead of this, so they still work after the
  // controller is gone.
  QPointer<ModalLayer> modal(&deps.modal);
  MessageDialog::Options options;
  options.barrierDismissible = false;
  options.contentSource = QUrl(QStringLiteral("../measure/DialogMessageText.qml"));
  options.contentProperties = {{QStringLiteral("text"), s.staticMeasurementInvalidProject()}};
  options.onCancel = [navigator, modal] {
    if (modal) modal->close();
    if (navigator) navigator->popUntil(rootRoute);
  };
  showMessageDialog(
      deps.modal, s.staticMeasurementInvalidProjectTitle(),
      [navigator, modal] {
        if (modal) modal->close();
        if (!navigator) return;
        // Unwinding to the root before pushing means that going back from point creation lands on
        // the root, not on this page.
        navigator->popUntil(rootRoute);
        navigator->pushNamed(pointCreateRoute);
      },
      std::move(options));
}

}  // namespace kavo
