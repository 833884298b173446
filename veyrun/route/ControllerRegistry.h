#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

namespace veyrun {

// App-wide controllers by name. A part of the app registers how its controller
// is made; the first user creates it and every later one gets the same
// instance. The registry owns the instances. UI thread only.
class ControllerRegistry {
 public:
  using Factory = std::function<std::unique_ptr<QObject>()>;

  ControllerRegistry() = default;
  ControllerRegistry(const ControllerRegistry&) = delete;
  ControllerRegistry& operator=(const ControllerRegistry&) = delete;

  // The app's registry.
  [[nodiscard]] static ControllerRegistry& instance();

  // A later registration of the same name replaces the factory; an instance
  // already made stays.
  void registerFactory(const QString& name, Factory factory);
  [[nodiscard]] bool isRegistered(const QString& name) const;
  // The instance, made now when it does not exist yet; null when the name has
  // no factory or the factory made nothing.
  QObject* findOrCreate(const QString& name);
  // The instance if it was made; null otherwise.
  [[nodiscard]] QObject* find(const QString& name) const;
  // Destroys the instance and forgets the factory.
  void remove(const QString& name);
  // Destroys every instance, newest first, since a later one may hold an earlier one, and
  // forgets every factory (the end of the run).
  void clear();

 private:
  std::map<QString, Factory> factories;
  std::map<QString, std::unique_ptr<QObject>> instances;
  std::vector<QString> madeOrder;
};

}  // namespace veyrun
