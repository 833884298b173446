/*
 * Checks how PrivacyView::split cuts a text into plain and link runs. Each row gives the text, the
 * link keys and the app name, and lists the expected runs in reading order. The found keys become
 * links, while the app name becomes a plain run of its own. Joined together, the expected runs
 * give back the whole text.
 */
#include "widgets/dialog/PrivacyView.h"

#include <ostream>

#include <gtest/gtest.h>

namespace veyrun {

// gtest finds this through argument-dependent lookup, which does not search the unnamed namespace
// below. Moved there, failures would no longer print runs in this form.
void PrintTo(const PrivacyRun& run, std::ostream* out) {
  *out << (run.isLink ? "link:" : "plain:") << '"' << run.text.toStdString() << '"';
}

namespace {

PrivacyRun plain(const char* text) {
  return {QString::fromUtf8(text), false};
}
PrivacyRun link(const char* text) {
  return {QString::fromUtf8(text), true};
}

// The order of keys matters: when two keys match at the same index, the one listed first wins,
// whatever its length.
struct SplitCase {
  const char* name;
  const char* text;
  QStringList keys;
  const char* appName;
  std::vector<PrivacyRun> runs;
};

class PrivacyViewSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PrivacyViewSplitTest, cutsTheTextIntoRuns) {
  const SplitCase& row = GetParam();
  EXPECT_EQ(
      PrivacyView::split(QString::fromUtf8(row.text), row.keys, QString::fromUtf8(row.appName)),
      row.runs);
}

const QString user = QStringLiteral("《User Agreement》");
const QString privacy = QStringLiteral("《Privacy Agreement》");

// With keys "《A" and "《A》" on "x《A》y", the short key wins and "》y" stays plain; with the keys
// swapped, the whole "《A》" is the link. A key also beats the app name at one index, and an empty
// key is skipped because it would match everywhere.
INSTANTIATE_TEST_SUITE_P(
    Rows, PrivacyViewSplitTest,
    ::testing::Values(
        SplitCase{
            "noKey", "Nothing to tap here.", {user, privacy}, "", {plain("Nothing to tap here.")}},
        SplitCase{"emptyText", "", {user, privacy}, "VEYRUN", {}},
        SplitCase{
            "keysAndAppName",
            "Welcome to VEYRUN! Read 《User Agreement》 and 《Privacy Agreement》 now.",
            {user, privacy},
            "VEYRUN",
            {plain("Welcome to "), plain("VEYRUN"), plain("! Read "), link("《User Agreement》"),
             plain(" and "), link("《Privacy Agreement》"), plain(" now.")}},
        SplitCase{"keyAtTheEnd",
                  "read 《User Agreement》",
                  {user},
                  "",
                  {plain("read "), link("《User Agreement》")}},
        SplitCase{"keyAtTheStartAndAdjacent",
                  "《User Agreement》《Privacy Agreement》",
                  {user, privacy},
                  "",
                  {link("《User Agreement》"), link("《Privacy Agreement》")}},
        SplitCase{"repeatedKey",
                  "《A》x《A》",
                  {"《A》"},
                  "",
                  {link("《A》"), plain("x"), link("《A》")}},
        SplitCase{"sameIndexShortFirst",
                  "x《A》y",
                  {"《A", "《A》"},
                  "",
                  {plain("x"), link("《A"), plain("》y")}},
        SplitCase{"sameIndexLongFirst",
                  "x《A》y",
                  {"《A》", "《A"},
                  "",
                  {plain("x"), link("《A》"), plain("y")}},
        SplitCase{"keyBeatsAppNameAtOneIndex", "VEYRUN", {"VEYRUN"}, "VEYRUN", {link("VEYRUN")}},
        SplitCase{"appNameInsideZh",
                  "欢迎使用VEYRUN！",
                  {user},
                  "VEYRUN",
                  {plain("欢迎使用"), plain("VEYRUN"), plain("！")}},
        SplitCase{"emptyKeysAreSkipped", "abc", {""}, "", {plain("abc")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
