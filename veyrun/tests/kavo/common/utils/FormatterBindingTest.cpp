/*
 * Types into a real QML text field and checks what FormatterBinding leaves in it. TypedField
 * builds a window from QML text; a test waits until it is ready, places the cursor, sends keys and
 * reads text and cursor back from the field's properties. This covers the way from a key event
 * through the formatter and back into the control, for the dms and floatNumber kinds.
 */
#include "kavo/common/utils/FormatterBinding.h"

#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "support/TestTimeout.h"

namespace kavo {
namespace {

// A real TextField with the binding, typed into with key events.
class TypedField {
 public:
  TypedField(const QString& text, const QString& kind, const QString& extra = {}) {
    QQmlComponent component(&engine);
    // The three values are put in by one call of arg, so a percent sign in one is not taken for
    // the place of another. They land in the QML source unescaped: a quote in the text or kind
    // would end its string early.
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport kavo.ui\n"
                                     "Window { width: 400; height: 80; visible: true\n"
                                     "  TextField { id: field; objectName: \"field\"; width: 300;"
                                     " text: \"%1\" }\n"
                                     "  FormatterBinding { target: field; kind: \"%2\"; %3 }\n}\n")
                          .arg(text, kind, extra)
                          .toUtf8(),
                      QUrl());
    // The caller owns what create() returns, so the window outlives the local component.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    // A constructor cannot use ASSERT. The failure is recorded here, the window stays null, and
    // ready() then stays false.
    if (!window) ADD_FAILURE() << component.errorString().toStdString();
  }
  [[nodiscard]] QQuickItem* field() const { return window->findChild<QQuickItem*>("field"); }
  void place(int cursor) {
    // Key events sent to the window go to the item with focus, so the field needs it before any
    // typing.
    field()->forceActiveFocus();
    field()->setProperty("cursorPosition", cursor);
  }
  void type(QChar key) {
    // Backspace has no printable character, so the tables write it as \b and it is sent by its key
    // code.
    if (key == '\b') {
      QTest::keyClick(window.get(), Qt::Key_Backspace);
    } else {
      QTest::keyClick(window.get(), key.toLatin1());
    }
  }
  [[nodiscard]] QString text() const { return field()->property("text").toString(); }
  [[nodiscard]] int cursor() const { return field()->property("cursorPosition").toInt(); }
  [[nodiscard]] bool ready() const { return window && window->isExposed(); }

 private:
  // Declared before the window so that it is destroyed after it: the QML objects need their engine
  // until they are gone.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

// A digit typed at a colon replaces the digit after it: 2 at position 3 turns 45 into 25 and puts
// the cursor at 5. A 9 there would give 95 minutes, so both text and cursor stay as they were.
TEST(FormatterBindingTest, keystrokesInADmsFieldKeepItsLayout) {
  const struct {
    const char* name;
    const char* before;
    int cursor;
    char key;
    const char* after;
    int cursorAfter;
  } cases[] = {
      {"delete a minute digit", "123:45:12", 5, '\b', "123:05:12", 4},
      {"delete the last digit", "123:45:57", 9, '\b', "123:45:50", 8},
      {"type over the colon", "123:45:12", 3, '2', "123:25:12", 5},
      {"95 minutes", "123:45:12", 3, '9', "123:45:12", 3},
      {"a sign in front", "123:45:12", 0, '-', "-123:45:12", 1},
      {"a fifth decimal", "123:45:12.1234", 14, '5', "123:45:12.1234", 14},
      {"a letter", "123:45:12", 9, 'x', "123:45:12", 9},
      {"degrees beyond 180", "123:45:12", 0, '2', "123:45:12", 0},
  };
  for (const auto& c : cases) {
    TypedField field(QString::fromLatin1(c.before), QStringLiteral("dms"));
    // Each case has its own engine and window, and keys are sent only once that window is exposed.
    ASSERT_TRUE(veyrun::test::waitUntil([&] { return field.ready(); })) << c.name;
    field.place(c.cursor);
    field.type(QChar::fromLatin1(c.key));
    EXPECT_EQ(field.text(), QString::fromLatin1(c.after)) << c.name;
    EXPECT_EQ(field.cursor(), c.cursorAfter) << c.name;
  }
}

TEST(FormatterBindingTest, aNumberFieldKeepsItsBound) {
  TypedField field(QStringLiteral("30"), QStringLiteral("floatNumber"), QStringLiteral("max: 300"));
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return field.ready(); }));
  field.place(2);
  // This would give 301, above 300, so it is refused. The cursor has to stay at the end too, or
  // the 0 that follows would not make 300.
  field.type('1');
  EXPECT_EQ(field.text(), QStringLiteral("30"));
  field.type('0');
  EXPECT_EQ(field.text(), QStringLiteral("300"));
  field.type('x');
  EXPECT_EQ(field.text(), QStringLiteral("300"));
}

}  // namespace
}  // namespace kavo
