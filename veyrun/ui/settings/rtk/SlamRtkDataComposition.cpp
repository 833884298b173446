/*
 * Builds the RTK data pages and ties them to live data: for a device object it finds the scanner's
 * RtkModule and returns a function that connects the module's data signal to a controller.
 */
#include "ui/settings/rtk/SlamRtkDataComposition.h"

#include <QPointer>
#include <QQmlContext>

#include "slam/controllers/SlamDevice.h"
#include "slam/src/rtk/RtkManager.h"
#include "slam/src/rtk/SlamRtkDevice.h"
#include "ui/settings/rtk/SlamRtkDataPages.h"

namespace veyrun {

SlamRtkDataPages& composeRtkDataPages(Navigator& navigator, QQmlContext& context,
                                      RtkManager& link) {
  auto* pages = new SlamRtkDataPages(
      SlamRtkDataPagesDeps{
          .subscriptionOf = [&link](QObject* device) -> SlamRtkDataController::Subscribe {
            auto* scanner = qobject_cast<SlamDevice*>(device);
            RtkModule* module = scanner ? link.getRtkModule(SlamRtkDevice(*scanner)) : nullptr;
            // An empty Subscribe covers both an object that is no scanner and a scanner without a
            // module.
            if (!module) return {};
            return [module = QPointer<RtkModule>(module)](SlamRtkDataController& controller) {
              // The module may go between the lookup and the subscription; the caller then gets an
              // unconnected Connection.
              if (!module) return QMetaObject::Connection();
              return QObject::connect(module, &RtkModule::data, &controller,
                                      &SlamRtkDataController::addRtkData);
            };
          },
          .navigator = navigator,
      },
      &context);
  SlamRtkDataPages::provide(*context.engine(), *pages);
  return *pages;
}

}  // namespace veyrun
