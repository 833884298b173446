#pragma once

namespace veyrun {

// The kinds of queued dialog. They only tag requests, so that one condition
// reported again raises no second dialog; nothing stores them.
enum class DialogType {
  appUpdateContent,
  calibrationSnError,
  connectInternet,
  connectionError,
  deleteAccount,
  exitApp,
  firmwareUpdateDevice,
  firmwareUpdateDownloadNeed,
  firmwareUpdateDownloaded,
  formatSsdWarn,
  gcpConfirmDialog,
  locationPermission,
  loginAgreements,
  memoryShortage,
  recordPointStaticNoCamera,
  remainPhotoError,
  selectLanguage,
  setCameraOffToOn,
  setCameraOnToOff,
  setCameraParam,
  setWifiWarn,
  slamErrorStatus,
  slamSyncException,
  stopWorkCheck,
  uploadLog,
};

}  // namespace veyrun
