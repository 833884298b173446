#pragma once

#include <array>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "kavo/ui/coord/CoordCreateBloc.h"
#include "kavo/ui/coord/CoordPageDeps.h"
#include "utils/Observable.h"

namespace kavo {

// What the point creation page binds to: the name with its error, the two choices, the three
// rows of the chosen form (labels, texts and their input filters) and Save. A saved point
// shows "Saved successfully" and closes the page. UI thread only.
class CoordCreateController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString nameText READ nameText NOTIFY stateChanged)
  Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)
  Q_PROPERTY(QStringList typeTabs READ typeTabs CONSTANT)
  Q_PROPERTY(int typeIndex READ typeIndex NOTIFY stateChanged)
  Q_PROPERTY(QStringList systemTabs READ systemTabs CONSTANT)
  Q_PROPERTY(int systemIndex READ systemIndex NOTIFY stateChanged)
  Q_PROPERTY(QStringList rowLabels READ rowLabels NOTIFY stateChanged)
  Q_PROPERTY(QStringList rowTexts READ rowTexts NOTIFY stateChanged)
  // Each row's filter: {"max", "min"} (undefined when unbounded).
  Q_PROPERTY(QVariantList rowBounds READ rowBounds NOTIFY stateChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)

 public:
  explicit CoordCreateController(CoordPageDeps deps, QObject* parent = nullptr);
  ~CoordCreateController() override;

  [[nodiscard]] QString nameText() const { return bloc.state().name; }
  [[nodiscard]] QString nameError() const;
  [[nodiscard]] static QStringList typeTabs();
  [[nodiscard]] int typeIndex() const { return static_cast<int>(bloc.state().type); }
  [[nodiscard]] static QStringList systemTabs();
  [[nodiscard]] int systemIndex() const { return static_cast<int>(bloc.state().system); }
  [[nodiscard]] QStringList rowLabels() const;
  [[nodiscard]] QStringList rowTexts() const { return {texts[0], texts[1], texts[2]}; }
  [[nodiscard]] QVariantList rowBounds() const;
  [[nodiscard]] bool canSave() const { return !bloc.state().name.isEmpty(); }
  [[nodiscard]] CoordCreateBloc& controller() { return bloc; }

  Q_INVOKABLE void editName(const QString& text);
  Q_INVOKABLE void chooseType(int index);
  Q_INVOKABLE void chooseSystem(int index);
  Q_INVOKABLE void editRow(int row, const QString& text);
  Q_INVOKABLE void save();

 signals:
  void stateChanged();

 private:
  void onState(const CoordCreateState& state);

  CoordPageDeps deps;
  CoordCreateBloc bloc;
  std::array<QString, 3> texts;
  bool closed = false;
  veyrun::Subscription states;
};

}  // namespace kavo
