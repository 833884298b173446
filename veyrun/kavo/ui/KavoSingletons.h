#pragma once

#include <QtQml/qqmlregistration.h>

#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/CoordPages.h"
#include "kavo/ui/coord/system/CoordSystemScreens.h"
#include "kavo/ui/measure/MeasurePages.h"
#include "kavo/ui/project/ProjectScreens.h"
#include "kavo/ui/settings/cors/CorsPages.h"
#include "kavo/ui/status/ReceiverPages.h"
#include "kavo/ui/status/StatusFloatingWindow.h"
#include "widgets/EngineProvided.h"

// The module's run-long objects as QML's typed singletons of module `kavo.ui`, each the object
// the composition gave the engine. Declared beside the classes rather than in them: Qt 6.4 makes
// a fresh instance of a default-constructible singleton class instead of asking its create(),
// and the layer and the status window are named apart from their classes.
namespace kavo::qml {

struct KavoModalSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::ModalLayer)
  QML_NAMED_ELEMENT(KavoModal)
  QML_SINGLETON

 public:
  static ModalLayer* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<ModalLayer>::create(engine, script);
  }
};

struct KavoStatusWindowSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::StatusFloatingWindow)
  QML_NAMED_ELEMENT(KavoStatusWindow)
  QML_SINGLETON

 public:
  static StatusFloatingWindow* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<StatusFloatingWindow>::create(engine, script);
  }
};

struct ProjectScreensSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::ProjectScreens)
  QML_NAMED_ELEMENT(ProjectScreens)
  QML_SINGLETON

 public:
  static ProjectScreens* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<ProjectScreens>::create(engine, script);
  }
};

struct CoordSystemScreensSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::CoordSystemScreens)
  QML_NAMED_ELEMENT(CoordSystemScreens)
  QML_SINGLETON

 public:
  static CoordSystemScreens* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<CoordSystemScreens>::create(engine, script);
  }
};

struct MeasurePagesSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::MeasurePages)
  QML_NAMED_ELEMENT(MeasurePages)
  QML_SINGLETON

 public:
  static MeasurePages* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<MeasurePages>::create(engine, script);
  }
};

struct CorsPagesSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::CorsPages)
  QML_NAMED_ELEMENT(CorsPages)
  QML_SINGLETON

 public:
  static CorsPages* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<CorsPages>::create(engine, script);
  }
};

struct ReceiverPagesSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::ReceiverPages)
  QML_NAMED_ELEMENT(ReceiverPages)
  QML_SINGLETON

 public:
  static ReceiverPages* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<ReceiverPages>::create(engine, script);
  }
};

struct CoordPagesSingleton {
  Q_GADGET
  QML_FOREIGN(kavo::CoordPages)
  QML_NAMED_ELEMENT(CoordPages)
  QML_SINGLETON

 public:
  static CoordPages* create(QQmlEngine* engine, QJSEngine* script) {
    return veyrun::EngineProvided<CoordPages>::create(engine, script);
  }
};

}  // namespace kavo::qml
