#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

#include "kavo/ui/common/DataGridStateManager.h"
#include "kavo/ui/coord/CoordDetailBloc.h"
#include "kavo/ui/coord/CoordPageDeps.h"
#include "utils/Observable.h"

namespace kavo {

// What the point detail page binds to: the 13-row table, rebuilt at every stored change of
// the point, and "Modify", enabled only while there is a point. UI thread only.
class CoordDetailController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString pointId READ pointId CONSTANT)
  Q_PROPERTY(kavo::DataGridStateManager* grid READ grid CONSTANT)
  Q_PROPERTY(bool canModify READ canModify NOTIFY stateChanged)

 public:
  CoordDetailController(CoordPageDeps deps, const QVariant& arguments, QObject* parent = nullptr);
  ~CoordDetailController() override;

  [[nodiscard]] const QString& pointId() const { return id; }
  [[nodiscard]] DataGridStateManager* grid() const { return table; }
  [[nodiscard]] bool canModify() const { return bloc.state().point.has_value(); }

  // The grid has been laid out: it shows the rows from now on.
  Q_INVOKABLE void gridLoaded();
  Q_INVOKABLE void modify();

 signals:
  void stateChanged();

 private:
  void updateRows();

  CoordPageDeps deps;
  QString id;
  DataGridStateManager* table;
  CoordDetailBloc bloc;
  bool loaded = false;
  veyrun::Subscription states;
};

}  // namespace kavo
