#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>

namespace veyrun {

// A handle by which other code reaches the state of the page built with it: the page sets its
// state when it makes it, and the handle lets go of it when that state goes. Pages receive it
// as the route property "pageKey". UI thread only.
class GlobalKey {
 public:
  GlobalKey() = default;
  GlobalKey(const GlobalKey&) = delete;
  GlobalKey& operator=(const GlobalKey&) = delete;

  // The state of the page that holds the key now; null while there is none.
  [[nodiscard]] QObject* currentState() const { return state.data(); }
  void setCurrentState(QObject* pageState) { state = pageState; }

 private:
  QPointer<QObject> state;
};

}  // namespace veyrun

Q_DECLARE_METATYPE(veyrun::GlobalKey*)
