#pragma once

namespace veyrun {

// Scale factors from design units to logical pixels of the current screen:
// w = screen width / design width, h = screen height / design height, sp for font sizes.
struct ScreenUnits {
  double w = 1;
  double h = 1;
  double sp = 1;
};

}  // namespace veyrun
