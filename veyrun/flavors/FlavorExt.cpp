/*
 * Maps a scanner model to image paths and to its settings record through fixed tables, keeping no
 * state. A model without a background of its own gets a shared picture, while a missing device
 * image is reported as nullopt for the caller to handle.
 */
#include "flavors/FlavorExt.h"

namespace veyrun {

QString FlavorExt::getStandByBackground(SlamDeviceType type) {
  switch (type) {
    case SlamDeviceType::quillon:
      return QStringLiteral("images/connected_bg_quillon.png");
    case SlamDeviceType::tormund:
      return QStringLiteral("images/connected_bg_tormund.png");
    case SlamDeviceType::sorvik:
      return QStringLiteral("images/connected_bg_sorvik.png");
    // These two share the general background. With no default label, compilers that check switches
    // can point out a model added later.
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      break;
  }
  return QStringLiteral("images/connected_bg.png");
}

QString FlavorExt::getStandByPadBackground(SlamDeviceType type) {
  switch (type) {
    case SlamDeviceType::quillon:
      return QStringLiteral("images/connected_bg_iPad_quillon.webp");
    case SlamDeviceType::tormund:
      return QStringLiteral("images/connected_bg_iPad_tormund.webp");
    case SlamDeviceType::sorvik:
      // The extension differs between models, so the path cannot be built from the model name
      // alone.
      return QStringLiteral("images/connected_bg_iPad_sorvik.png");
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      break;
  }
  return QStringLiteral("images/connected_bg_iPad.png");
}

std::optional<QString> FlavorExt::getSlamDeviceImage(SlamDeviceType type) {
  switch (type) {
    case SlamDeviceType::pellar:
      return QStringLiteral("images/pellar.webp");
    case SlamDeviceType::quillon:
      return QStringLiteral("images/quillon.webp");
    case SlamDeviceType::tormund:
      return QStringLiteral("images/tormund.webp");
    case SlamDeviceType::sorvik:
      return QStringLiteral("images/sorvik.webp");
    case SlamDeviceType::unknown:
      break;
  }
  return std::nullopt;
}

SlamSettings SlamSettingRepoExt::pellar() {
  // The values are matched by position, so their order has to follow SlamSettings. The second one
  // differs here; the other three models share "slam_calib".
  return {SlamDeviceType::pellar, "orvel_pellar_calib", "PELLAR", "pellar", "pellar_ota"};
}

SlamSettings SlamSettingRepoExt::quillon() {
  return {SlamDeviceType::quillon, "slam_calib", "QUILLON", "quillon", "trn02k_ap"};
}

SlamSettings SlamSettingRepoExt::tormund() {
  return {SlamDeviceType::tormund, "slam_calib", "TORMUND", "tormund", "trp01k_ap"};
}

SlamSettings SlamSettingRepoExt::sorvik() {
  return {SlamDeviceType::sorvik, "slam_calib", "SORVIK", "sorvik", "trn01k_ap"};
}

}  // namespace veyrun
