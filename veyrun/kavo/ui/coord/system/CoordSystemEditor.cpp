/*
 * Connects the QML page to the coordinate-system controller. A change in a row goes to its tab's
 * page object, which may turn it into an event; the controller answers with a new state, and
 * publish() then refills the row models that the tabs display. Choosing an ellipsoid goes through
 * a modal dialog with its own list object. In view mode the tap, locate, apply and save calls do
 * nothing. Once the state reports a created project, the editor sends the navigator back to the
 * root route, a single time.
 */
#include "kavo/ui/coord/system/CoordSystemEditor.h"

#include <QMetaObject>
#include <QQmlEngine>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/Navigator.h"

namespace kavo {

EllipsoidTypeSelect::EllipsoidTypeSelect(EllipsoidType current, QObject* parent)
    : QObject(parent), chosen(current) {}

// The order has to match the enumerator values, because the row index is cast straight to
// EllipsoidType in select() and back in selectedIndex().
QStringList EllipsoidTypeSelect::labels() const {
  QStringList out;
  for (const EllipsoidType type :
       {EllipsoidType::beijing54, EllipsoidType::cgcs2000, EllipsoidType::wgs84,
        EllipsoidType::xian80, EllipsoidType::customized}) {
    out << getEllipsoidTypeName(type);
  }
  return out;
}

void EllipsoidTypeSelect::select(int index) {
  // An index outside the list is ignored, and picking the highlighted row again emits nothing.
  if (index < 0 || index > int(EllipsoidType::customized) || index == int(chosen)) return;
  chosen = EllipsoidType(index);
  emit selectedIndexChanged();
}

// The controller is built from the deps member, not from the parameter, which has been moved from
// by then; this relies on deps being declared before bloc.
CoordSystemEditor::CoordSystemEditor(CoordSystemEditorDeps given, const QString& coordSystemId,
                                     bool createMode, QObject* parent)
    : QObject(parent),
      deps(std::move(given)),
      inputMode(createMode),
      bloc(deps.bloc,
           coordSystemId.isEmpty() ? std::nullopt : std::optional<QString>(coordSystemId)),
      ellipsoidPage(createMode),
      projectionPage(createMode),
      modelPage(createMode),
      xyPage(createMode),
      heightPage(createMode) {
  for (auto& model : models) {
    model = new ParameterRows(this);
    // The tabs' views read them through tabRows: the engine's collector must not take them.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
  }
  // Both subscriptions stand before InitialData is added, so the state it produces reaches
  // onState(). The publish() in between gives the tabs rows from the default state in the
  // meantime.
  stateSubscription = bloc.listenState([this](const CoordSystemState& state) { onState(state); });
  meridianSubscription = bloc.autoCentralMeridian().listen([this](double degrees) {
    projectionPage.showMeridian(degrees);
    publish();
  });
  publish();
  bloc.add(InitialData{});
}

// Listening ends before the controller closes, so that nothing can call into an editor that is
// being destroyed.
CoordSystemEditor::~CoordSystemEditor() {
  meridianSubscription.cancel();
  stateSubscription.cancel();
  bloc.close();
}

QString CoordSystemEditor::title() const {
  return l10n::S::current().coordinateSystem();
}

QStringList CoordSystemEditor::tabTitles() const {
  const l10n::S s = l10n::S::current();
  return {s.parameterEllipsoid(), s.parametersProjection(), s.parametersSeven(), s.parametersFour(),
          s.heightFitting()};
}

QString CoordSystemEditor::applyText() const {
  return l10n::S::current().apply();
}

QString CoordSystemEditor::saveText() const {
  return l10n::S::current().save();
}

ParameterRows* CoordSystemEditor::tabRows(int tab) const {
  // The sign is tested before the cast, since a negative tab would become a huge size_t.
  return tab >= 0 && size_t(tab) < models.size() ? models[size_t(tab)] : nullptr;
}

QString CoordSystemEditor::status() const {
  switch (bloc.state().status) {
    case CreateProjectStatus::unknown:
      return QStringLiteral("unknown");
    case CreateProjectStatus::newProject:
      return QStringLiteral("newProject");
    case CreateProjectStatus::created:
      break;
  }
  return QStringLiteral("created");
}

ParameterPage* CoordSystemEditor::page(int tab) {
  // Same order as the Tab enum and as models; publish() relies on there being a page for each
  // model.
  const std::array<ParameterPage*, 5> pages{&ellipsoidPage, &projectionPage, &modelPage, &xyPage,
                                            &heightPage};
  return tab >= 0 && tab < int(pages.size()) ? pages[size_t(tab)] : nullptr;
}

void CoordSystemEditor::send(const std::optional<CoordSystemEvent>& event) {
  if (event) bloc.add(*event);
  // A field's own text may have changed although the state did not.
  publish();
}

void CoordSystemEditor::edit(int tab, const QString& key, const QString& text) {
  // An unknown tab is dropped. The page sees the current state with the text and may return no
  // event, in which case send() only refreshes the rows.
  if (auto* p = page(tab)) send(p->edit(bloc.state(), key, text));
}

void CoordSystemEditor::toggle(int tab, const QString& key, bool on) {
  if (auto* p = page(tab)) send(p->toggle(bloc.state(), key, on));
}

void CoordSystemEditor::choose(int tab, const QString& key, int index) {
  if (auto* p = page(tab)) send(p->choose(bloc.state(), key, index));
}

void CoordSystemEditor::tap(int tab, const QString& key) {
  if (!inputMode || tab != ellipsoid) return;
  const bool source = key == QStringLiteral("src");
  if (!source && key != QStringLiteral("target")) return;
  const Ellipsoid current = source ? bloc.state().srcEllipsoid : bloc.state().targetEllipsoid;
  // The earlier list goes on a later turn, as its dialog's view may still be bound to it. A
  // confirm handler left over from it holds a QPointer and finds null once it is gone.
  if (selection) selection->deleteLater();
  selection = new EllipsoidTypeSelect(current.type, this);
  emit ellipsoidSelectChanged();
  const l10n::S s = l10n::S::current();
  QPointer<EllipsoidTypeSelect> list = selection;
  ModalLayer& layer = deps.modal;
  showMessageDialog(
      layer, source ? s.sourceEllipsoid() : s.targetEllipsoid(),
      [this, list, source, &layer] {
        if (!list) return;
        // Always the standard ellipsoid of the choice, also for an unchanged type.
        const Ellipsoid chosen = Ellipsoid::ofType(list->choice());
        // The choice has been copied out above, so nothing after the close depends on the list.
        layer.close();
        ellipsoidPage.remake(source ? EllipsoidParameterPage::Side::source
                                    : EllipsoidParameterPage::Side::target);
        if (source) {
          bloc.add(SourceEllipsoidChanged{chosen});
        } else {
          bloc.add(TargetEllipsoidChanged{chosen});
        }
        publish();
      },
      MessageDialog::Options{
          .barrierDismissible = true,
          .contentSource = QUrl(QStringLiteral("../coord/system/EllipsoidTypeList.qml")),
          .contentProperties = {{QStringLiteral("select"), QVariant::fromValue<QObject*>(list)}},
          .onCancel = {}});
}

void CoordSystemEditor::locate() {
  // The result comes back through the meridian subscription and the state, or as a toast on
  // failure.
  if (inputMode) bloc.add(AutoCentralMeridian{});
}

void CoordSystemEditor::apply() {
  if (!inputMode || !deps.selectProject) return;
  deps.selectProject(bound([this](const RtkProject& project) {
    // On a later turn: the dialog that confirmed is still unwinding its button's handler.
    QMetaObject::invokeMethod(
        this, [this, project] { bloc.add(ApplyOtherProjectCoordSystem{project}); },
        Qt::QueuedConnection);
  }));
}

void CoordSystemEditor::save() {
  if (inputMode) bloc.add(Save{});
}

void CoordSystemEditor::onState(const CoordSystemState& state) {
  publish();
  emit stateChanged();
  // Later states still carry the created status, so without the flag each of them would queue
  // another return to the root.
  if (state.status != CreateProjectStatus::created || leaving) return;
  leaving = true;
  // On a later turn: the page and this editor go with the routes, and the save that reported
  // the status is still running.
  QMetaObject::invokeMethod(
      &deps.navigator,
      [navigator = QPointer<veyrun::Navigator>(&deps.navigator)] {
        if (navigator) navigator->popUntil(QStringLiteral("/"));
      },
      Qt::QueuedConnection);
}

void CoordSystemEditor::publish() {
  const CoordSystemState& state = bloc.state();
  for (int tab = 0; tab < int(models.size()); ++tab) {
    // All tabs are refilled whichever one changed, so a caller need not know which rows an event
    // affects.
    models[size_t(tab)]->setRows(page(tab)->rows(state));
  }
}

}  // namespace kavo
