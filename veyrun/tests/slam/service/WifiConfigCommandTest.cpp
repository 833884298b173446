/*
 * Pins down how an SSID and an optional password become one `ssid=... passwd=...` command, and
 * which inputs are refused. Both tests run a table through `WifiConfigCommand::make` and compare
 * either the wire bytes and masked text or the error.
 */
#include "slam/service/WifiConfigCommand.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(WifiConfigCommandTest, theWireFormKeepsEveryOtherCharacter) {
  struct Row {
    QString ssid;
    std::optional<QString> password;
    QByteArray bytes;
    QString masked;
  };
  // Characters such as `=`, tab, `;` and quotes pass unescaped, and non-ASCII text goes out as
  // UTF-8. A missing password leaves nothing after `passwd=`, so its masked text shows no stars.
  const Row rows[] = {
      {"Home", QString("secret"), "ssid=Home passwd=secret", "ssid=Home passwd=***"},
      {"Home", std::nullopt, "ssid=Home passwd=", "ssid=Home passwd="},
      {QStringLiteral("实验室"), QString("p w&d=1"),
       "ssid=\xe5\xae\x9e\xe9\xaa\x8c\xe5\xae\xa4 passwd=p w&d=1",
       QStringLiteral("ssid=实验室 passwd=***")},
      {"a=b c\t$;", QString("\"quoted\""), "ssid=a=b c\t$; passwd=\"quoted\"",
       "ssid=a=b c\t$; passwd=***"},
  };
  for (const Row& row : rows) {
    const auto command = WifiConfigCommand::make(row.ssid, row.password);
    ASSERT_TRUE(command) << row.ssid.toStdString();
    EXPECT_EQ(command->bytes(), row.bytes);
    EXPECT_EQ(command->maskedText(), row.masked);
  }
}

TEST(WifiConfigCommandTest, valuesThatWouldSplitTheCommandAreRefused) {
  struct Row {
    const char* name;
    QString ssid;
    std::optional<QString> password;
  };
  // NUL is joined on as a `QChar` because a C string literal would end at it.
  const Row rows[] = {
      {"LF in the SSID", "Home\nRECONNECT", QString("x")},
      {"CR in the SSID", "Home\r", QString("x")},
      {"NUL in the SSID", QString("Ho") + QChar(u'\0') + "me", QString("x")},
      {"passwd= in the SSID", "Home passwd=evil", QString("x")},
      {"LF in the password", "Home", QString("top\nsecret")},
      {"CR in the password", "Home", QString("top\rsecret")},
      {"NUL in the password", "Home", QString("top") + QChar(u'\0')},
  };
  for (const Row& row : rows) {
    const auto command = WifiConfigCommand::make(row.ssid, row.password);
    ASSERT_FALSE(command) << row.name;
    EXPECT_EQ(command.error().code, BleErrorCode::unsafeCommand) << row.name;
    // The LF and CR password rows carry `secret` after the break, so a detail that quoted the
    // password would fail here.
    EXPECT_FALSE(command.error().detail.contains("secret")) << row.name;
  }
}

}  // namespace
}  // namespace veyrun
