#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include "kavo/ui/measure/PointMeasureBloc.h"
#include "kavo/ui/measure/PointMeasureFeedback.h"
#include "utils/Observable.h"

namespace veyrun {
class Navigator;
class ToastService;
}  // namespace veyrun

namespace kavo {

class ModalLayer;
class SpeechEngine;

// What the point measurement page binds to: its one controller's state as texts and flags,
// the operator's edits as events, the progress dialog on the module's modal layer and the
// controller's messages through the page's feedback. Made for a page and gone with it; the
// controller is closed then. UI thread only.
class PointMeasureController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString nameText READ nameText NOTIFY stateChanged)
  Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)
  Q_PROPERTY(QStringList samplingTabs READ samplingTabs CONSTANT)
  Q_PROPERTY(int samplingIndex READ samplingIndex NOTIFY stateChanged)
  Q_PROPERTY(QString heightText READ heightText NOTIFY stateChanged)
  Q_PROPERTY(bool isMeasuring READ isMeasuring NOTIFY stateChanged)
  Q_PROPERTY(bool canStart READ canStart NOTIFY stateChanged)
  Q_PROPERTY(int progressCount READ progressCount NOTIFY progressChanged)
  Q_PROPERTY(int progressTotal READ progressTotal NOTIFY progressChanged)

 public:
  struct Deps {
    std::unique_ptr<PointMeasureBloc> bloc;
    SpeechEngine& speech;
    veyrun::ToastService& toasts;
    ModalLayer& modal;
    veyrun::Navigator& navigator;
    // The progress dialog's QML and the schematic page's.
    QUrl progressDialog;
    QUrl schematicPage;
  };

  explicit PointMeasureController(Deps deps, QObject* parent = nullptr);
  ~PointMeasureController() override;

  [[nodiscard]] QString nameText() const;
  [[nodiscard]] QString nameError() const;
  [[nodiscard]] QStringList samplingTabs() const;
  [[nodiscard]] int samplingIndex() const;
  [[nodiscard]] QString heightText() const { return shownHeight; }
  [[nodiscard]] bool isMeasuring() const;
  [[nodiscard]] bool canStart() const;
  [[nodiscard]] int progressCount() const { return progress.count; }
  [[nodiscard]] int progressTotal() const { return progress.total; }
  [[nodiscard]] PointMeasureBloc& bloc() { return *deps.bloc; }

  Q_INVOKABLE void editName(const QString& text);
  Q_INVOKABLE void chooseSampling(int index);
  Q_INVOKABLE void editHeight(const QString& text);
  Q_INVOKABLE void start();
  // The slide of the progress dialog.
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void openSchematic();

 Q_SIGNALS:
  void stateChanged();
  void progressChanged();

 private:
  void onState(const PointMeasureState& state);
  void onMessage(const PointMeasureMessage& message);
  void openPoint(const QString& pointId);
  void closeDialog();
  [[nodiscard]] bool dialogShows() const;

  Deps deps;
  QString shownHeight;
  MeasureProgress progress;
  veyrun::Subscription stateSubscription;
  veyrun::Subscription messageSubscription;
  std::unique_ptr<PointMeasureFeedback> feedback;
};

}  // namespace kavo
