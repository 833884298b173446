#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class AppWindowOnTop;
class CloudEnginManager;

// The viewer window as the whole app sees it: one flag, true from the moment a window is
// requested until that window has closed, and the two operations that open and close it.
// The app makes one; the desktop console and the LAN panel share it. UI thread only.
class PreviewWindow : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by HomePageServices")
  Q_PROPERTY(bool windowOpened READ windowOpened NOTIFY stateChanged)

 public:
  // Both references outlive the object.
  PreviewWindow(CloudEnginManager& engine, AppWindowOnTop& appWindow, QObject* parent = nullptr);
  ~PreviewWindow() override;

  [[nodiscard]] bool windowOpened() const { return state.windowOpened; }
  // Listeners run synchronously on every change of the flag.
  [[nodiscard]] Subscription watchWindowOpened(std::function<void(const bool&)> listener) {
    return opened.listen(std::move(listener));
  }

  // Opens the viewer window unless one is open, and keeps the app window on top meanwhile.
  // Returns at once; the flag turns false when the window has closed (or failed to open).
  Q_INVOKABLE void openPreviewWindow();
  // Asks an open viewer window to close; the flag turns false once it has.
  Q_INVOKABLE void closePreviewWindow();

 signals:
  void stateChanged();

 private:
  struct State {
    bool windowOpened = false;
    bool operator==(const State&) const = default;
  };
  // Tells the watchers first, then QML.
  void setState(State next);
  OwnedTask<> runWindow();

  CloudEnginManager& engine;
  AppWindowOnTop& appWindow;
  State state;
  Observable<bool> opened{false};
};

}  // namespace veyrun
