#include "slam/controllers/SlamControllerFactory.h"

#include "slam/controllers/PellarController.h"
#include "slam/models/SlamModelTable.h"

namespace veyrun {
namespace {

// The record as its map form reads it back (an empty name takes the SSID).
BaseSlamDevice normalised(const BaseSlamDevice& record) {
  auto read = BaseSlamDevice::map(record.toMap());
  return read ? *read : record;
}

std::unique_ptr<SlamDevice> build(SlamDeviceType model, const BaseSlamDevice& record,
                                  SlamControlContext& context) {
  switch (model) {
    case SlamDeviceType::quillon:
    case SlamDeviceType::tormund:
    case SlamDeviceType::sorvik:
      // The second-generation controllers are not built yet; until they are, such a record
      // gets no controller rather than the wrong one.
      return nullptr;
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      return std::make_unique<PellarController>(record, context);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<SlamDevice> SlamControllerFactory::createController(const BaseSlamDevice& record,
                                                                    SlamControlContext& context) {
  const BaseSlamDevice source = normalised(record);
  const SlamDeviceType model = getSlamDeviceType({.sn = source.sn, .ssid = source.ssid});
  auto controller = build(model, source, context);
  // Second step: only now does the model's onDisconnected exist to run.
  if (controller) controller->startWatching();
  return controller;
}

}  // namespace veyrun
