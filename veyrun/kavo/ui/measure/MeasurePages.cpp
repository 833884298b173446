/*
 * Builds the point measurement page's controller from the services it was given and resolves the
 * page's QML and image addresses against one root folder. The route is registered statically, so
 * that needs no instance.
 */
#include "kavo/ui/measure/MeasurePages.h"

#include <QQmlEngine>

#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/measure/PointMeasureController.h"

namespace kavo {

QString schematicLabelLayer(const QLocale& locale) {
  // QLocale reads deprecated codes as their current languages.
  return locale.language() == QLocale::Chinese
             ? QStringLiteral("assets/images/image_antenna_height_discription_zh.png")
             : QStringLiteral("assets/images/image_antenna_height_discription_en.png");
}

MeasurePages::MeasurePages(Deps given, QObject* parent) : QObject(parent), deps(std::move(given)) {}

void MeasurePages::registerRoutes(const QUrl& root) {
  KavoRoutes::registerPage(
      QStringLiteral("/PointMeasurePage"),
      root.resolved(QUrl(QStringLiteral("kavo/ui/measure/PointMeasurePage.qml"))));
}

PointMeasureController* MeasurePages::createPointMeasure(QObject* owner) {
  auto* made = new PointMeasureController(
      PointMeasureController::Deps{
          .bloc = deps.makeBloc(),
          .speech = deps.speech,
          .toasts = deps.toasts(),
          .modal = deps.modal,
          .navigator = deps.navigator,
          .progressDialog =
              deps.root.resolved(QUrl(QStringLiteral("kavo/ui/measure/MeasureProgressDialog.qml"))),
          .schematicPage =
              deps.root.resolved(QUrl(QStringLiteral("kavo/ui/measure/AntennaSchematicPage.qml")))},
      owner);
  // The page owns it; the engine's collector must not take it.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

// The name "zh_TW" leads to the Chinese layer under "kavo/assets/images". A missing callback or an
// empty name counts as "en", so the system's locale is not consulted.
QUrl MeasurePages::schematicLabels() const {
  const QString name = deps.localeName ? deps.localeName() : QString();
  return deps.root.resolved(
      QUrl(QStringLiteral("kavo/") + schematicLabelLayer(QLocale(name.isEmpty() ? "en" : name))));
}

}  // namespace kavo
