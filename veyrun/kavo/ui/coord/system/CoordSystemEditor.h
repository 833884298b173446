#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "kavo/ui/coord/system/CoordSystemBloc.h"
#include "kavo/ui/coord/system/CoordSystemPages.h"
#include "kavo/ui/coord/system/ParameterRows.h"
#include "utils/OwnedTask.h"

namespace veyrun {
class Navigator;
}

namespace kavo {

class ModalLayer;

// The ellipsoid selection dialog's list: the five types, the list's choice highlighted.
class EllipsoidTypeSelect : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the coordinate-system editor")
  Q_PROPERTY(QStringList labels READ labels CONSTANT)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

 public:
  EllipsoidTypeSelect(EllipsoidType current, QObject* parent);
  [[nodiscard]] QStringList labels() const;
  [[nodiscard]] int selectedIndex() const { return int(chosen); }
  [[nodiscard]] EllipsoidType choice() const { return chosen; }
  Q_INVOKABLE void select(int index);

 signals:
  void selectedIndexChanged();

 private:
  EllipsoidType chosen;
};

struct CoordSystemEditorDeps {
  CoordSystemDeps bloc;
  ModalLayer& modal;
  veyrun::Navigator& navigator;
  // Opens the project selection and calls back with the confirmed project; none leaves
  // "Apply" without a dialog.
  std::function<void(std::function<void(const RtkProject&)>)> selectProject;
};

// The coordinate-system page's controller for QML: the five tabs' rows from the editor
// state, every change of a row sent to the controller, the ellipsoid dialog, Apply and Save,
// and the way back to the root once the project is created. Made by the page, lives with it.
class CoordSystemEditor : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(bool createMode READ createMode CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
  Q_PROPERTY(QString applyText READ applyText CONSTANT)
  Q_PROPERTY(QString saveText READ saveText CONSTANT)
  Q_PROPERTY(QList<QObject*> tabs READ tabs CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY stateChanged)
  Q_PROPERTY(QString status READ status NOTIFY stateChanged)
  Q_PROPERTY(
      kavo::EllipsoidTypeSelect* ellipsoidSelect READ ellipsoidSelect NOTIFY ellipsoidSelectChanged)

 public:
  enum Tab { ellipsoid, projection, datumModel, xyFitting, heightFitting };

  CoordSystemEditor(CoordSystemEditorDeps deps, const QString& coordSystemId, bool createMode,
                    QObject* parent = nullptr);
  ~CoordSystemEditor() override;

  [[nodiscard]] bool createMode() const { return inputMode; }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QStringList tabTitles() const;
  [[nodiscard]] QString applyText() const;
  [[nodiscard]] QString saveText() const;
  [[nodiscard]] QList<QObject*> tabs() const;
  [[nodiscard]] QString name() const { return bloc.state().name.value(); }
  [[nodiscard]] QString status() const;
  [[nodiscard]] EllipsoidTypeSelect* ellipsoidSelect() const { return selection; }
  [[nodiscard]] CoordSystemBloc& controller() { return bloc; }
  [[nodiscard]] ParameterRows& rowsOf(Tab tab) { return *models[size_t(tab)]; }

  // A field's new text (after its formatters).
  Q_INVOKABLE void edit(int tab, const QString& key, const QString& text);
  Q_INVOKABLE void toggle(int tab, const QString& key, bool on);
  Q_INVOKABLE void choose(int tab, const QString& key, int index);
  // A tap on a selection row: the ellipsoid rows open the selection dialog.
  Q_INVOKABLE void tap(int tab, const QString& key);
  Q_INVOKABLE void locate();
  Q_INVOKABLE void apply();
  Q_INVOKABLE void save();

 signals:
  void stateChanged();
  void ellipsoidSelectChanged();

 private:
  void send(const std::optional<CoordSystemEvent>& event);
  void publish();
  void onState(const CoordSystemState& state);
  [[nodiscard]] ParameterPage* page(int tab);

  CoordSystemEditorDeps deps;
  const bool inputMode;
  CoordSystemBloc bloc;
  EllipsoidParameterPage ellipsoidPage;
  ProjectionParameterPage projectionPage;
  ModelParameterPage modelPage;
  XyFittingParameterPage xyPage;
  HeightFittingPage heightPage;
  std::array<ParameterRows*, 5> models{};
  QPointer<EllipsoidTypeSelect> selection;
  veyrun::Subscription stateSubscription;
  veyrun::Subscription meridianSubscription;
  bool leaving = false;
};

}  // namespace kavo
