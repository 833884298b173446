#pragma once

#include <functional>
#include <memory>

#include <QLocale>
#include <QObject>
#include <QUrl>

#include "widgets/EngineProvided.h"

namespace veyrun {
class Navigator;
class ToastService;
}  // namespace veyrun

namespace kavo {

class PointMeasureController;

class ModalLayer;
class PointMeasureBloc;
class SpeechEngine;

// The antenna schematic's label layer for a locale: Chinese of every script and region gets
// the Chinese labels, every other language the English ones.
[[nodiscard]] QString schematicLabelLayer(const QLocale& locale);

// Makes the point measurement page's controller on the run's services; the page asks for
// its own and parents it to itself, so it goes with the page. The QML reads it as the
// singleton `MeasurePages`. UI thread only.
class MeasurePages final : public QObject, public veyrun::EngineProvided<MeasurePages> {
  Q_OBJECT
  Q_MOC_INCLUDE("kavo/ui/measure/PointMeasureController.h")

 public:
  struct Deps {
    // A new controller of the screen for each page.
    std::function<std::unique_ptr<PointMeasureBloc>()> makeBloc;
    SpeechEngine& speech;
    // The shell's toasts, looked up when a page is made.
    std::function<veyrun::ToastService&()> toasts;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
    // The folder holding "kavo/".
    QUrl root;
    // The app's locale, "zh_TW" and the like.
    std::function<QString()> localeName;
  };

  explicit MeasurePages(Deps deps, QObject* parent = nullptr);

  // Registers "/PointMeasurePage" in the module's route table, its QML under `root`.
  static void registerRoutes(const QUrl& root);

  Q_INVOKABLE kavo::PointMeasureController* createPointMeasure(QObject* owner);
  // The label layer of the antenna schematic for the app's locale.
  Q_INVOKABLE QUrl schematicLabels() const;

 private:
  Deps deps;
};

}  // namespace kavo
