/*
 * Builds the model descriptors and groups them into three tables. Several models share one
 * SlamDeviceType and differ in their strings: pellar, wdn47p and hva1 all carry
 * SlamDeviceType::pellar, so the type alone does not identify a model.
 */
#include "slam/models/FlavorSlam.h"

namespace veyrun {

SlamSettings FlavorSlam::pellar() {
  return {SlamDeviceType::pellar, "orvel_pellar_calib", "PELLAR", "pellar", "pellar_ota"};
}

SlamSettings FlavorSlam::wdn47p() {
  return {SlamDeviceType::pellar, "orvel_pellar_calib", "WDN47P", "wdn47p", "pellar_ota"};
}

SlamSettings FlavorSlam::quillon() {
  return {SlamDeviceType::quillon, "slam_calib", "QUILLON", "quillon", "trn02k_ap"};
}

SlamSettings FlavorSlam::tormund() {
  return {SlamDeviceType::tormund, "slam_calib", "TORMUND", "tormund", "trp01k_ap"};
}

SlamSettings FlavorSlam::sorvik() {
  return {SlamDeviceType::sorvik, "slam_calib", "SORVIK", "sorvik", "trn01k_ap"};
}

// Shares type and last string with pellar(), but has its own second string.
SlamSettings FlavorSlam::hva1() {
  return {SlamDeviceType::pellar, "halvern_slam_calib", "HV-A1", "hva1", "pellar_ota"};
}

SlamSettings FlavorSlam::hva2() {
  return {SlamDeviceType::quillon, "slam_calib", "HV-A2", "hva2", "trn02k_ap"};
}

SlamSettings FlavorSlam::hva3() {
  return {SlamDeviceType::sorvik, "slam_calib", "HV-A3", "hva3", "trn01k_ap"};
}

SlamSettings FlavorSlam::hva4() {
  return {SlamDeviceType::tormund, "slam_calib", "HV-A4", "hva4", "trp01k_ap"};
}

const SlamSettingRepo& FlavorSlam::orvel() {
  // A function-local static is built once, on the first call, even with several threads, and the
  // returned reference stays valid until program exit.
  static const SlamSettingRepo table({tormund(), sorvik(), pellar(), quillon(), wdn47p()});
  return table;
}

const SlamSettingRepo& FlavorSlam::halvern() {
  static const SlamSettingRepo table({hva1(), hva2(), hva3(), hva4()});
  return table;
}

const SlamSettingRepo& FlavorSlam::factory() {
  // Holds the four halvern models and the five orvel models, so a model added to either table must
  // be added here too.
  static const SlamSettingRepo table(
      {hva1(), hva2(), hva3(), hva4(), tormund(), sorvik(), pellar(), quillon(), wdn47p()});
  return table;
}

}  // namespace veyrun
