#pragma once

#include <vector>

#include <QObject>

#include "route/Route.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

// Watches the navigator's stack.
class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(const Route& route, const Route* previous) = 0;
  virtual void didPop(const Route& route, const Route* previous) = 0;
};

// The root navigator's stack of routes. The QML page stack follows its signals.
// It never pops its last route. UI thread only.
class Navigator : public QObject, public EngineProvided<Navigator> {
  Q_OBJECT

 public:
  explicit Navigator(QObject* parent = nullptr);

  // Observers are not owned and must outlive the navigator or be removed.
  void addObserver(NavigatorObserver* observer);
  void removeObserver(NavigatorObserver* observer);

  // A named route, else the route generator; false when no page opens.
  bool pushNamed(const QString& name, const QVariant& argument = {});
  // Puts the named route in place of the top route; nothing changes when no page opens.
  bool pushReplacementNamed(const QString& name, const QVariant& argument = {});
  // A page without a route name, built with its properties; observers see it like any push.
  void pushPage(PageSpec page);
  // Pops the top route unless it is the last; false when nothing was popped.
  Q_INVOKABLE bool pop();
  // Pops until the top route has this name; false, and nothing popped, when none has it.
  bool popUntil(const QString& name);
  // Pops down to the route named `keep` (to the last route when none has that name), then
  // pushes the named route.
  bool pushNamedAndRemoveUntil(const QString& name, const QVariant& argument, const QString& keep);
  [[nodiscard]] bool contains(const QString& name) const;
  [[nodiscard]] bool canPop() const { return stack.size() > 1; }
  [[nodiscard]] const std::vector<Route>& routes() const { return stack; }

 Q_SIGNALS:
  void pushed(const QUrl& page, const QVariantMap& properties);
  void popped();
  void replacedTop(const QUrl& page, const QVariantMap& properties);

 private:
  std::vector<Route> stack;
  std::vector<NavigatorObserver*> observers;
};

}  // namespace veyrun
