/*
 * Shows one text at each hint level and checks its colour and place, then steps the timers by hand
 * to see it go.
 */
#include "kavo/ui/KavoToast.h"

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"
#include "utils/AppInstance.h"
#include "widgets/overlay/ToastService.h"

namespace kavo::test {
namespace {

TEST(KavoToast, eachLevelIsACentredShortToastInItsColour) {
  veyrun::test::ManualTimerSource timers;
  veyrun::ToastService toasts(timers);
  const veyrun::AppInstance<veyrun::ToastService>::Scope installed(toasts);
  struct Case {
    // Empty means that the call leaves the level out, which must look the same as `normal`.
    std::optional<HintLevel> level;
    QRgb colour;
  };
  for (const Case& c : {Case{std::nullopt, 0xF2FF9A4F}, Case{HintLevel::normal, 0xF2FF9A4F},
                        Case{HintLevel::warning, 0xF2FF6134}, Case{HintLevel::error, 0xF2FF4F4F}}) {
    if (c.level) {
      showToast("GPS non-fixed solution", *c.level);
    } else {
      showToast("GPS non-fixed solution");
    }
    EXPECT_TRUE(toasts.toastVisible());
    EXPECT_TRUE(toasts.toastCentered());
    EXPECT_EQ(toasts.toastText(), "GPS non-fixed solution");
    // `rgba` keeps the alpha in the comparison, while `rgb` would report an opaque colour.
    EXPECT_EQ(toasts.toastColor().rgba(), c.colour);
  }
  timers.advance(veyrun::ToastService::shortDuration);
  EXPECT_FALSE(toasts.toastVisible());
}

}  // namespace
}  // namespace kavo::test
