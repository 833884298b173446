#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

namespace veyrun {

// The RTK data page's state: the receiver text one scanner relays, each entry stamped with its
// local arrival time, at most 101 entries. It only listens. UI thread only.
class SlamRtkDataController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by SlamRtkDataPages for its page")
  // The entries newest first, as the page lists them.
  Q_PROPERTY(QStringList entries READ entries NOTIFY rtkDataChanged)

 public:
  // Connects the scanner's relayed text to `addRtkData`; empty for a scanner without RTK.
  using Subscribe = std::function<QMetaObject::Connection(SlamRtkDataController&)>;
  using Clock = std::function<QDateTime()>;

  static constexpr qsizetype keptBeforeAppend = 100;

  SlamRtkDataController(Subscribe subscribe, Clock clock, QObject* parent = nullptr);
  ~SlamRtkDataController() override;

  void onInit();
  void onClose();

  // Oldest first.
  [[nodiscard]] const QStringList& rtkData() const { return state.data; }
  [[nodiscard]] QStringList entries() const;
  [[nodiscard]] bool isSubscribed() const { return static_cast<bool>(subscription); }

  // "[yyyy-MM-dd HH:mm:ss]", a line feed and the text as relayed.
  void addRtkData(const QString& text);

 signals:
  void rtkDataChanged();

 private:
  struct State {
    // Oldest first.
    QStringList data;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  Subscribe subscribe;
  Clock clock;
  State state;
  QMetaObject::Connection subscription;
};

}  // namespace veyrun
