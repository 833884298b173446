/*
 * Registers ten C++ classes as QML singletons through small gadget structs, one for each class.
 * QML_FOREIGN points a struct's registration at the real class, QML_NAMED_ELEMENT fixes the name
 * that QML code writes, and the static create function is what the engine calls when it first
 * needs the singleton. Each create forwards to EngineProvided of the same class, so the structs
 * hold no state and are never the object that QML sees.
 */
#pragma once

#include <QtQml/qqmlregistration.h>

#include "app/AppTheme.h"
#include "app/ShellController.h"
#include "app/WindowCloseGuard.h"
#include "route/Navigator.h"
#include "widgets/AppStyles.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

// The shell's run-long objects as QML's typed singletons of module `widgets`, each the object
// the composition gave the engine. Declared beside the classes rather than in them: Qt 6.4 makes
// a fresh instance of a default-constructible singleton class instead of asking its create().
namespace veyrun::qml {

struct UiDimensSingleton {
  // moc reads the registration macros only in a type marked Q_GADGET or Q_OBJECT; a gadget is
  // enough here because the struct itself is no QObject.
  Q_GADGET
  QML_FOREIGN(veyrun::UiDimens)
  QML_NAMED_ELEMENT(UiDimens)
  QML_SINGLETON

 public:
  // QML recognises this factory by its shape: public, static, named create, taking both engine
  // pointers and returning a pointer to the foreign class. A different signature would not be
  // taken as the factory.
  static UiDimens* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<UiDimens>::create(engine, script);
  }
};

struct AppStylesSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::AppStyles)
  QML_NAMED_ELEMENT(AppStyles)
  QML_SINGLETON

 public:
  static AppStyles* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<AppStyles>::create(engine, script);
  }
};

struct ControlTextsSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::ControlTexts)
  QML_NAMED_ELEMENT(ControlTexts)
  QML_SINGLETON

 public:
  static ControlTexts* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<ControlTexts>::create(engine, script);
  }
};

struct ControlFactorySingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::ControlFactory)
  QML_NAMED_ELEMENT(ControlFactory)
  QML_SINGLETON

 public:
  static ControlFactory* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<ControlFactory>::create(engine, script);
  }
};

struct ToastServiceSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::ToastService)
  QML_NAMED_ELEMENT(ToastService)
  QML_SINGLETON

 public:
  static ToastService* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<ToastService>::create(engine, script);
  }
};

// QML's name DialogLayer stands for the class QmlDialogLayer, not for the abstract C++ interface
// that is also called DialogLayer.
struct DialogLayerSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::QmlDialogLayer)
  QML_NAMED_ELEMENT(DialogLayer)
  QML_SINGLETON

 public:
  static QmlDialogLayer* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<QmlDialogLayer>::create(engine, script);
  }
};

struct NavigatorSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::Navigator)
  QML_NAMED_ELEMENT(Navigator)
  QML_SINGLETON

 public:
  static Navigator* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<Navigator>::create(engine, script);
  }
};

struct AppThemeSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::AppTheme)
  QML_NAMED_ELEMENT(AppTheme)
  QML_SINGLETON

 public:
  static AppTheme* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<AppTheme>::create(engine, script);
  }
};

// The element name is shorter than the class name: QML files depend on Shell, so renaming
// ShellController only touches the C++ side.
struct ShellSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::ShellController)
  QML_NAMED_ELEMENT(Shell)
  QML_SINGLETON

 public:
  static ShellController* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<ShellController>::create(engine, script);
  }
};

struct CloseGuardSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::WindowCloseGuard)
  QML_NAMED_ELEMENT(CloseGuard)
  QML_SINGLETON

 public:
  static WindowCloseGuard* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<WindowCloseGuard>::create(engine, script);
  }
};

}  // namespace veyrun::qml
