/*
 * Checks that a snackbar's title and message reach the toast layer as one text, the title on the
 * first line and the message below.
 */
#include "ui/home/ToastSnackbar.h"

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

TEST(ToastSnackbarTest, ShowsTitleAndMessageOnTheToastLayer) {
  test::ManualTimerSource timers;
  ToastService toasts(timers);
  ToastSnackbar snackbar(toasts);
  snackbar.showSnackbar("错误", "网络异常");
  EXPECT_TRUE(toasts.toastVisible());
  EXPECT_EQ(toasts.toastText(), "错误\n网络异常");
}

}  // namespace
}  // namespace veyrun
