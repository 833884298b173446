#pragma once

#include <vector>

namespace veyrun {

enum class DeviceOrientation { portraitUp, portraitDown, landscapeLeft, landscapeRight };
enum class SystemUiOverlay { top, bottom };

// The platform's screen orientation and system bars: which orientations the app allows and
// which system bars stay in sight. UI thread only.
class ScreenOrientation {
 public:
  virtual ~ScreenOrientation() = default;
  virtual void setPreferredOrientations(std::vector<DeviceOrientation> allowed) = 0;
  virtual void setEnabledSystemUiOverlays(std::vector<SystemUiOverlay> shown) = 0;

  // The app's layer, made on first use.
  [[nodiscard]] static ScreenOrientation& instance();
};

// A Linux desktop window neither rotates nor has system bars: the requests change nothing on
// screen, and only the last of each kind is kept, for whoever asks what is in force.
class LinuxScreenOrientation final : public ScreenOrientation {
 public:
  void setPreferredOrientations(std::vector<DeviceOrientation> allowed) override {
    orientations = std::move(allowed);
  }
  void setEnabledSystemUiOverlays(std::vector<SystemUiOverlay> shown) override {
    overlays = std::move(shown);
  }
  [[nodiscard]] const std::vector<DeviceOrientation>& preferredOrientations() const {
    return orientations;
  }
  [[nodiscard]] const std::vector<SystemUiOverlay>& enabledSystemUiOverlays() const {
    return overlays;
  }

 private:
  // Before any request every orientation and both bars are allowed.
  std::vector<DeviceOrientation> orientations{
      DeviceOrientation::portraitUp, DeviceOrientation::portraitDown,
      DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight};
  std::vector<SystemUiOverlay> overlays{SystemUiOverlay::top, SystemUiOverlay::bottom};
};

// Writes down every request in order, for tests of the layer's users.
class RecordingScreenOrientation final : public ScreenOrientation {
 public:
  struct Call {
    std::vector<DeviceOrientation> orientations;
    std::vector<SystemUiOverlay> overlays;
    bool isOverlays = false;
    bool operator==(const Call&) const = default;
  };
  void setPreferredOrientations(std::vector<DeviceOrientation> allowed) override {
    calls.push_back({.orientations = std::move(allowed), .overlays = {}, .isOverlays = false});
  }
  void setEnabledSystemUiOverlays(std::vector<SystemUiOverlay> shown) override {
    calls.push_back({.orientations = {}, .overlays = std::move(shown), .isOverlays = true});
  }

  std::vector<Call> calls;
};

}  // namespace veyrun
