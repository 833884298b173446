#include "slam/controllers/SlamControllerFactory.h"

#include "slam/controllers/Gen2Controllers.h"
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
      return std::make_unique<QuillonController>(record, context);
    case SlamDeviceType::tormund:
      return std::make_unique<TormundController>(record, context);
    case SlamDeviceType::sorvik:
      return std::make_unique<SorvikController>(record, context);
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
