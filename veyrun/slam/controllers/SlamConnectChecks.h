#pragma once

namespace veyrun {

class SlamDevice;

// What follows making a scanner the current one (storage, error status, firmware, calibration,
// Wi-Fi guidance, the remaining-photo poll) and what ends it. The repository starts these and
// never waits for them, so each call returns at once. UI thread only.
class SlamConnectChecks {
 public:
  virtual ~SlamConnectChecks() = default;
  // The device has just become current.
  virtual void connect(SlamDevice& device) = 0;
  // The computer left every Wi-Fi; the current device stays current.
  virtual void disconnect() = 0;

 protected:
  SlamConnectChecks() = default;
  SlamConnectChecks(const SlamConnectChecks&) = default;
  SlamConnectChecks& operator=(const SlamConnectChecks&) = default;
};

}  // namespace veyrun
