#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "kavo/ui/common/DataGridStateManager.h"
#include "kavo/ui/coord/CoordPageDeps.h"
#include "kavo/ui/coord/CoordRepositoryBloc.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

// What the point list page binds to: the count, the grid, the delete icon and the two
// buttons; taps open the detail page. Made for a page and gone with it. UI thread only.
class CoordRepositoryController final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(int count READ count NOTIFY stateChanged)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY stateChanged)
  // Follows the grid's check boxes directly.
  Q_PROPERTY(bool canShowPoints READ canShowPoints NOTIFY gridChanged)
  Q_PROPERTY(kavo::DataGridStateManager* grid READ grid CONSTANT)

 public:
  explicit CoordRepositoryController(CoordPageDeps deps, QObject* parent = nullptr);
  ~CoordRepositoryController() override;

  [[nodiscard]] int count() const;
  [[nodiscard]] bool canDelete() const { return bloc.state().hasCheckedRow; }
  [[nodiscard]] bool canShowPoints() const { return table->hasCheckedRow(); }
  [[nodiscard]] DataGridStateManager* grid() const { return table; }
  [[nodiscard]] CoordRepositoryBloc& controller() { return bloc; }

  // The grid has been laid out: its rows come 150 ms later.
  Q_INVOKABLE void gridLoaded();
  // The delete icon: asks before the checked points go.
  Q_INVOKABLE void deleteChecked();
  Q_INVOKABLE void create();
  Q_INVOKABLE void showOnMap();

 signals:
  void stateChanged();
  void gridChanged();

 private:
  void openRow(int row);

  CoordPageDeps deps;
  DataGridStateManager* table;
  CoordRepositoryBloc bloc;
  veyrun::Subscription states;
};

}  // namespace kavo
