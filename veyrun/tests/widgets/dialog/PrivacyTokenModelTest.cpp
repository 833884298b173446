/*
 * Checks how PrivacyTokenModel cuts runs of dialog text into pieces that a QML view can wrap. The
 * table rows pass runs to the static tokenize and compare the resulting tokens, with dump making a
 * mismatch readable. The last test builds a model and reads the same kind of pieces back through
 * roles and row indexes.
 */
#include "widgets/dialog/PrivacyTokenModel.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

using Token = PrivacyTokenModel::Token;

// A piece followed by a space keeps that space as U+00A0, so "Welcome to " becomes "Welcome" and
// "to", each ending in this character.
const QString nbsp(QChar(0x00A0));

Token plainToken(const QString& text) {
  return {text, false, {}, false};
}
Token linkToken(const QString& text, const QString& key) {
  return {text, true, key, false};
}
// A break is a token of its own with empty text, so "In\n" gives two tokens, not one.
Token lineBreak() {
  return {{}, false, {}, true};
}

// Link pieces show their key after "@", which tells apart two tokens with equal text but different
// link targets.
std::string dump(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    out += token.isBreak ? std::string("<br>") : "[" + token.text.toStdString() + "]";
    if (token.isLink) out += "@" + token.key.toStdString();
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<PrivacyRun> runs;
  std::vector<Token> expected;
};

class PrivacyTokenModelTest : public ::testing::TestWithParam<Case> {};

TEST_P(PrivacyTokenModelTest, cutsRunsAtLineBreakOpportunities) {
  const auto tokens = PrivacyTokenModel::tokenize(GetParam().runs);
  EXPECT_EQ(tokens, GetParam().expected)
      << dump(tokens) << "\nexpected " << dump(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PrivacyTokenModelTest,
    ::testing::Values(
        Case{"wordsKeepTheirSpaces",
             {{"Welcome to ", false}, {"VEYRUN", false}},
             {plainToken("Welcome" + nbsp), plainToken("to" + nbsp), plainToken("VEYRUN")}},
        Case{
            "lineBreaksBecomeBreakPieces",
            {{"!\n1. In\n", false}},
            {plainToken("!"), lineBreak(), plainToken("1." + nbsp), plainToken("In"), lineBreak()}},
        Case{"linkPiecesCarryTheWholeLink",
             {{"the ", false}, {"《User Agreement》", true}},
             {plainToken("the" + nbsp), linkToken("《User" + nbsp, "《User Agreement》"),
              linkToken("Agreement》", "《User Agreement》")}},
        Case{"chineseBreaksBetweenCharacters",
             {{"欢迎使用", false}, {"VEYRUN", false}},
             {plainToken("欢"), plainToken("迎"), plainToken("使"), plainToken("用"),
              plainToken("VEYRUN")}},
        Case{"emptyRunsGiveNothing", {{"", false}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivacyTokenModelRoles, exposesPieceRolesToQml) {
  // "a\nb" gives rows 0 "a", 1 the break and 2 "b", so index 3 lies past the end and must yield an
  // invalid QVariant.
  PrivacyTokenModel model({{"a\nb", false}});
  ASSERT_EQ(model.rowCount(), 3);
  const auto roles = model.roleNames();
  EXPECT_EQ(roles.value(PrivacyTokenModel::TextRole), QByteArray("piece"));
  EXPECT_TRUE(model.data(model.index(1), PrivacyTokenModel::IsBreakRole).toBool());
  EXPECT_EQ(model.data(model.index(2), PrivacyTokenModel::TextRole).toString(), QString("b"));
  EXPECT_FALSE(model.data(model.index(3), PrivacyTokenModel::TextRole).isValid());
}

}  // namespace
}  // namespace veyrun
