#pragma once

namespace veyrun {

// Responsive-layout classes of a screen, by its logical width in pixels.
enum class ScreenClass { Desktop, Tablet, Mobile, Watch };

inline constexpr double desktopMinWidth = 800;
inline constexpr double tabletMinWidth = 550;
inline constexpr double mobileMinWidth = 200;

// Desktop from 800, tablet from 550, mobile from 200, watch below.
[[nodiscard]] ScreenClass screenClassFor(double logicalWidth);

}  // namespace veyrun
