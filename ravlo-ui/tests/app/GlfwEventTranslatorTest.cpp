/*
 * Checks how raw GLFW codes and cursor positions become KitEvents. Keys and mouse buttons go
 * through static calls whose result can be empty, which is how a key release or an extra button is
 * dropped. Scrolling and a new framebuffer size give an event directly. Cursor moves need a
 * translator object, because the delta is measured from the position it was last given.
 */
#include "app/GlfwEventTranslator.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

namespace ravlo {
namespace {

struct KeyRow {
  int glfwKey;
  KitKey key;
};

class KeyTranslationTest : public ::testing::TestWithParam<KeyRow> {};

// Runs press, repeat and release for one key. Press and repeat differ in the repeat flag, and a
// release gives no event.
TEST_P(KeyTranslationTest, PressAndRepeatBecomeKeyDown) {
  const auto press = GlfwEventTranslator::key(GetParam().glfwKey, GLFW_PRESS);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->type, KitEventType::KeyDown);
  EXPECT_EQ(press->key, GetParam().key);
  EXPECT_FALSE(press->repeat);
  const auto repeat = GlfwEventTranslator::key(GetParam().glfwKey, GLFW_REPEAT);
  ASSERT_TRUE(repeat);
  EXPECT_TRUE(repeat->repeat);
  EXPECT_EQ(repeat->key, GetParam().key);
  EXPECT_FALSE(GlfwEventTranslator::key(GetParam().glfwKey, GLFW_RELEASE));
}

// F1 and 1 stand for keys without a KitKey of their own: they still give an event, with
// KitKey::Invalid as its key.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslationTest,
    ::testing::Values(KeyRow{GLFW_KEY_SPACE, KitKey::Space}, KeyRow{GLFW_KEY_MINUS, KitKey::Minus},
                      KeyRow{GLFW_KEY_EQUAL, KitKey::Equal}, KeyRow{GLFW_KEY_2, KitKey::Digit2},
                      KeyRow{GLFW_KEY_3, KitKey::Digit3}, KeyRow{GLFW_KEY_A, KitKey::A},
                      KeyRow{GLFW_KEY_B, KitKey::B}, KeyRow{GLFW_KEY_C, KitKey::C},
                      KeyRow{GLFW_KEY_D, KitKey::D}, KeyRow{GLFW_KEY_E, KitKey::E},
                      KeyRow{GLFW_KEY_M, KitKey::M}, KeyRow{GLFW_KEY_Q, KitKey::Q},
                      KeyRow{GLFW_KEY_S, KitKey::S}, KeyRow{GLFW_KEY_V, KitKey::V},
                      KeyRow{GLFW_KEY_W, KitKey::W}, KeyRow{GLFW_KEY_X, KitKey::X},
                      KeyRow{GLFW_KEY_Z, KitKey::Z}, KeyRow{GLFW_KEY_RIGHT, KitKey::Right},
                      KeyRow{GLFW_KEY_LEFT, KitKey::Left}, KeyRow{GLFW_KEY_DOWN, KitKey::Down},
                      KeyRow{GLFW_KEY_UP, KitKey::Up}, KeyRow{GLFW_KEY_F1, KitKey::Invalid},
                      KeyRow{GLFW_KEY_1, KitKey::Invalid}));

TEST(GlfwEventTranslatorTest, MouseButtonsWheelAndResize) {
  const auto left = GlfwEventTranslator::mouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->type, KitEventType::MouseDown);
  EXPECT_EQ(left->button, KitMouseButton::Left);
  const auto right = GlfwEventTranslator::mouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->type, KitEventType::MouseUp);
  EXPECT_EQ(right->button, KitMouseButton::Right);
  EXPECT_EQ(GlfwEventTranslator::mouseButton(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS)->button,
            KitMouseButton::Middle);
  // An extra button gives no event, unlike an unmapped key.
  EXPECT_FALSE(GlfwEventTranslator::mouseButton(GLFW_MOUSE_BUTTON_4, GLFW_PRESS));

  // -1.5 is exact in both double and float, so plain equality holds after the narrowing.
  const KitEvent wheel = GlfwEventTranslator::scroll(0.0, -1.5);
  EXPECT_EQ(wheel.type, KitEventType::MouseScroll);
  EXPECT_EQ(wheel.scrollY, -1.5f);

  // The zero height is passed on unchanged, so whoever receives the event has to cope with it.
  const KitEvent resized = GlfwEventTranslator::framebufferResized(640, 0);
  EXPECT_EQ(resized.type, KitEventType::Resized);
  EXPECT_EQ(resized.framebufferWidth, 640);
  EXPECT_EQ(resized.framebufferHeight, 0);
}

TEST(GlfwEventTranslatorTest, CursorMovesCarryDeltasFromTheLastPosition) {
  GlfwEventTranslator translator;
  // There is no earlier position to measure from, so the first move reports no movement rather
  // than 100 and 50.
  const KitEvent first = translator.cursorMoved(100.0, 50.0);
  EXPECT_EQ(first.dx, 0.0f);
  EXPECT_EQ(first.dy, 0.0f);
  // 103 - 100 = 3 and 46 - 50 = -4, which works only if the first call stored its position.
  const KitEvent second = translator.cursorMoved(103.0, 46.0);
  EXPECT_EQ(second.type, KitEventType::MouseMove);
  EXPECT_EQ(second.dx, 3.0f);
  EXPECT_EQ(second.dy, -4.0f);
}

}  // namespace
}  // namespace ravlo
