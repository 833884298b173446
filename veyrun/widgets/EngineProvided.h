#pragma once

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariant>
#include <QtGlobal>
#include <type_traits>

namespace veyrun {

// A run-long object that QML reads as a typed singleton of its own type. The composition owns
// the object and hands it to its engine before any QML that names the type loads; the engine
// keeps it for itself and never deletes it. A class derives as
// `class UiDimens : public QObject, public EngineProvided<UiDimens>`; a foreign singleton
// declaration whose create() calls this one names it for QML (see widgets/ShellSingletons.h).
template <typename T>
class EngineProvided {
 public:
  static void provide(QQmlEngine& engine, T& object) {
    engine.setProperty(key(), QVariant::fromValue(static_cast<QObject*>(&object)));
  }

  // The object given to the engine, or null before the composition gave it.
  [[nodiscard]] static T* provided(const QQmlEngine& engine) {
    return qobject_cast<T*>(engine.property(key()).template value<QObject*>());
  }

  // The engine's factory: called once per engine, when QML first names the type.
  static T* create(QQmlEngine* engine, QJSEngine* /*scriptEngine*/) {
    T* object = provided(*engine);
    if (!object) {
      qCritical("%s: the composition gave this engine no object", key());
      return nullptr;
    }
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
  }

 private:
  static const char* key() { return T::staticMetaObject.className(); }
};

// Hands each object to the engine as the singleton of the type it is provided as.
template <typename... Objects>
void provideAll(QQmlEngine& engine, Objects&... objects) {
  (std::remove_cvref_t<Objects>::provide(engine, objects), ...);
}

}  // namespace veyrun
