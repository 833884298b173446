#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/ui/settings/cors/CorsServerCubits.h"
#include "utils/Observable.h"

namespace kavo {

class KavoConfigManager;

// The mount-point dialog's content: the fetched rows, the one drawn as chosen (the given one
// until a row is tapped), a tap reported to the owner. UI thread only.
class MountPointSelectContentState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the CORS form")
  // Each {"title", "detail", "selected"}, plain texts.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY selectedChanged)

 public:
  MountPointSelectContentState(QList<MountPointInfo> rows, std::optional<MountPointInfo> selected,
                               std::function<void(const MountPointInfo&)> onSelect,
                               QObject* parent = nullptr);

  [[nodiscard]] QVariantList rows() const;
  [[nodiscard]] const std::optional<MountPointInfo>& selected() const { return chosen; }
  Q_INVOKABLE void tap(int index);

 Q_SIGNALS:
  void selectedChanged();

 private:
  QList<MountPointInfo> all;
  std::optional<MountPointInfo> chosen;
  std::function<void(const MountPointInfo&)> onSelect;
};

// The history dialog's content: the history newest first from its own controller, the name
// drawn as chosen, the delete strip shared by all rows (a long press shows or hides it) and
// each row's delete confirmation. UI thread only.
class MountPointHistorySelectContentState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the CORS form")
  // Each {"name", "time", "selected", "confirming"}, plain texts.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool stripShown READ stripShown NOTIFY changed)
  // How long the strip takes to come in or go.
  Q_PROPERTY(int stripMilliseconds READ stripMilliseconds CONSTANT)

 public:
  MountPointHistorySelectContentState(KavoConfigManager& configs, QString selected,
                                      std::function<void(const QString&)> onSelect,
                                      QObject* parent = nullptr);
  ~MountPointHistorySelectContentState() override;

  [[nodiscard]] QVariantList rows() const;
  [[nodiscard]] bool stripShown() const { return strip; }
  [[nodiscard]] int stripMilliseconds() const { return 120; }
  [[nodiscard]] const QString& selected() const { return chosen; }

  Q_INVOKABLE void tap(int index);
  Q_INVOKABLE void longPress();
  Q_INVOKABLE void askDelete(int index);
  Q_INVOKABLE void cancelDelete(int index);
  Q_INVOKABLE void confirmDelete(int index);

 Q_SIGNALS:
  void changed();

 private:
  MountPointHistoryCubit cubit;
  veyrun::Subscription states;
  QString chosen;
  std::function<void(const QString&)> onSelect;
  bool strip = false;
  QStringList confirming;
};

}  // namespace kavo
