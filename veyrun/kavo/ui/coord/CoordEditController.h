#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include "kavo/ui/coord/CoordEditBloc.h"
#include "kavo/ui/coord/CoordPageDeps.h"

namespace kavo {

// What the point edit page binds to: the greyed name, the fixed type, the height row and
// Save, which closes the page at once. A failed save tells "Operation failed" afterwards.
class CoordEditController final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString nameText READ nameText CONSTANT)
  Q_PROPERTY(QStringList typeTabs READ typeTabs CONSTANT)
  Q_PROPERTY(int typeIndex READ typeIndex CONSTANT)
  Q_PROPERTY(QString heightText READ heightText NOTIFY heightChanged)

 public:
  CoordEditController(CoordPageDeps deps, CoordPoint point, QObject* parent = nullptr);
  ~CoordEditController() override;

  [[nodiscard]] QString nameText() const { return bloc.state().name; }
  [[nodiscard]] static QStringList typeTabs();
  [[nodiscard]] int typeIndex() const { return bloc.state().typeIndex; }
  [[nodiscard]] const QString& heightText() const { return shownHeight; }

  Q_INVOKABLE void editHeight(const QString& text);
  Q_INVOKABLE void save();

 signals:
  void heightChanged();

 private:
  CoordPageDeps deps;
  CoordEditBloc bloc;
  QString shownHeight;
};

}  // namespace kavo
