#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QStringList>

#include "kavo/ui/status/rtk_data/RtkDataBloc.h"
#include "utils/Observable.h"

namespace kavo {

// The raw data view's list: one row per line of its controller's state, changed by row
// inserts and removals so the list stays smooth at the receiver's rate. It also holds the
// view's auto-scroll flag: a long press on the list stops it following new lines until the
// press ends. Owns its controller and closes it when it goes. UI thread only.
class RtkDataModel final : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(bool autoScroll READ autoScroll NOTIFY autoScrollChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { TextRole = Qt::UserRole + 1 };

  explicit RtkDataModel(std::unique_ptr<RtkDataBloc> bloc, QObject* parent = nullptr);
  ~RtkDataModel() override;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] bool autoScroll() const { return following; }
  [[nodiscard]] int count() const { return static_cast<int>(shown.size()); }
  // The text of a row, or empty outside the list.
  Q_INVOKABLE QString line(int row) const { return shown.value(row); }

  Q_INVOKABLE void longPressStarted();
  // Also for a cancelled press.
  Q_INVOKABLE void longPressEnded();

  [[nodiscard]] RtkDataBloc& bloc() { return *controller; }

 Q_SIGNALS:
  void autoScrollChanged();
  void countChanged();
  // After new lines while the view follows them: the view animates to its end.
  void scrollToEnd();

 private:
  void apply(const QStringList& next);
  void setFollowing(bool value);

  std::unique_ptr<RtkDataBloc> controller;
  QStringList shown;
  bool following = true;
  veyrun::Subscription states;
};

}  // namespace kavo
