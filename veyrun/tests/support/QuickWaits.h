#pragma once

#include <QQmlContext>
#include <QQmlEngine>

#include "support/TestTimeout.h"

namespace veyrun::test {

// The suite's bounded waits for Qt Quick tests: `shortWait` and `longWait` (milliseconds) for
// tryCompare, tryVerify and SignalSpy.wait, on the same time factor as the C++ tests.
inline void exposeWaits(QQmlEngine* engine) {
  engine->rootContext()->setContextProperty(QStringLiteral("shortWait"),
                                            static_cast<int>(shortWait.count()));
  engine->rootContext()->setContextProperty(QStringLiteral("longWait"),
                                            static_cast<int>(longWait.count()));
}

}  // namespace veyrun::test
