#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/my/safeCenter/SafeCenterController.h"
#include "ui/my/user_page/UserPageState.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class AccountPages;
class AppController;
class ControllerRegistry;
class Global;
class Navigator;
class OvDialog;
class TimerSource;
class ToastService;

// The user page and the safety centre on the shell: the views their pages make (QML singleton
// `MyPages`). UI thread only.
class MyPages : public QObject, public EngineProvided<MyPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  struct Deps {
    Navigator& navigator;
    OvDialog& dialogs;
    Global& global;
    ToastService& toasts;
    TimerSource& timers;
    ControllerRegistry& registry;
    AppController& app;
    AccountPages& account;
    // Starts following the current scanner for a user page, which owns what it makes.
    std::function<void(QObject& page)> watchDevice;
  };
  explicit MyPages(Deps deps, QObject* parent = nullptr);
  ~MyPages() override;

  // "/my" and "/safeCenter" in the shell's route table.
  static void registerPages();
  // The run's side over the app's services and `timers`, which outlive the navigator, owned by
  // the navigator, given to the context's engine. `exportLog` runs the safety centre's log export;
  // without it the row only logs.
  static MyPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers,
                          AppController& app, AccountPages& account,
                          std::function<void(QObject& page)> watchDevice,
                          std::function<void()> exportLog = {});

  // The views of the two pages, owned by `owner`.
  Q_INVOKABLE veyrun::UserPageState* userView(QObject* owner);
  Q_INVOKABLE veyrun::SafeCenterController* safeCenterView(QObject* owner);

 private:
  Deps deps;
  std::function<void()> exportLog;
};

}  // namespace veyrun
