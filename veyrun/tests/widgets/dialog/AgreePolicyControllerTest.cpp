/*
 * The agreement window is driven through its buttons and links, and the tests check what it
 * stores, which callbacks it makes and whether it stays open. The fixture builds a Global over
 * temporary folders and records each callback. Both answer callbacks also read the preferences
 * file at the moment they run, so a test can tell that the answer was written first.
 */
#include "widgets/dialog/AgreePolicyController.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/Agreements.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "support/TestGlobal.h"

namespace veyrun {
namespace {

const QString policyKey = QStringLiteral("isAgreedPolicy");

class AgreePolicyControllerTest : public ::testing::Test {
 protected:
  AgreePolicyControllerTest() {
    // The flavor is static state that outlives a test, so it is reset here and in the destructor.
    // It is set before Global is built.
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    global = std::make_unique<Global>(test::globalDeps(folders, secrets));
  }
  ~AgreePolicyControllerTest() override { F::resetForTest(); }

  QString prefsPath() const { return folders.path("prefs.ini"); }
  // The answer as the file on disk holds it now (QSettings objects of one
  // process share a cache, so a second one would not show a missing write).
  std::optional<QString> storedOnDisk() const {
    QFile file(prefsPath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The file is searched line by line for the key followed by '='. For "isAgreedPolicy=1" the
    // key has 14 characters, so the value starts at index 15 and is "1"; trimmed() drops a
    // carriage return. A file that can't be opened or has no such line gives nullopt.
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.startsWith(policyKey.toUtf8() + '=')) {
        return QString::fromUtf8(line.mid(policyKey.size() + 1)).trimmed();
      }
    }
    return std::nullopt;
  }

  // The callbacks capture the fixture, so a window must not outlive it; the tests keep theirs in
  // local variables. onAgreed and exitApp take a snapshot of the stored answer, since a look at
  // the file afterwards could not show the order.
  std::unique_ptr<AgreePolicyController> makeWindow() {
    return std::make_unique<AgreePolicyController>(
        *global, AgreePolicyActions{.onAgreed = [this] { agreedCalls.push_back(storedOnDisk()); },
                                    .pushNamed =
                                        [this](const QString& route, const QVariantMap& args) {
                                          pushes.push_back({route, args});
                                        },
                                    .exitApp =
                                        [this](int code) {
                                          exitCodes.push_back(code);
                                          storedAtExit = storedOnDisk();
                                        }});
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  std::unique_ptr<Global> global;
  std::vector<std::optional<QString>> agreedCalls;
  std::vector<std::pair<QString, QVariantMap>> pushes;
  std::vector<int> exitCodes;
  std::optional<QString> storedAtExit;
};

TEST_F(AgreePolicyControllerTest, agreeStoresOneBeforeTheCallbackThenCloses) {
  auto window = makeWindow();
  QSignalSpy openChanges(window.get(), &AgreePolicyController::isOpenChanged);
  EXPECT_TRUE(window->isOpen());
  window->agree();
  ASSERT_EQ(agreedCalls.size(), 1u);
  // This value was read inside the callback, so the answer was already on disk when onAgreed ran.
  EXPECT_EQ(agreedCalls.front(), QStringLiteral("1"));
  EXPECT_TRUE(global->isAgreedPolicy());
  EXPECT_FALSE(window->isOpen());
  EXPECT_EQ(openChanges.count(), 1);

  // A closed window takes no more answers: neither press reaches a callback.
  window->agree();
  window->disagree();
  EXPECT_EQ(agreedCalls.size(), 1u);
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(AgreePolicyControllerTest, disagreeStoresZeroOnDiskAndEndsWithCodeZero) {
  // The answer starts as agreed, so the "0" found later must come from disagree().
  global->setAgreedPolicy(true);
  auto window = makeWindow();
  window->disagree();
  EXPECT_EQ(exitCodes, std::vector<int>({0}));
  EXPECT_EQ(storedAtExit, QStringLiteral("0"));
  EXPECT_FALSE(global->isAgreedPolicy());
  EXPECT_TRUE(window->isOpen()) << "the window stays until the app has ended";

  // The window is still open here, but its answer has been given, so further presses change
  // nothing.
  window->agree();
  window->disagree();
  EXPECT_TRUE(agreedCalls.empty());
  EXPECT_EQ(exitCodes.size(), 1u);
}

TEST_F(AgreePolicyControllerTest, linksOpenTheWebPageOfTheirAgreement) {
  auto window = makeWindow();
  // Four links are opened but only the first two lead to a page. A link must match with its 《》
  // brackets, so the app name and the bare "User Agreement" push nothing, while the page title is
  // passed without brackets.
  window->openLink(QStringLiteral("《User Agreement》"));
  window->openLink(QStringLiteral("《Privacy Agreement》"));
  window->openLink(QStringLiteral("VEYRUN"));
  window->openLink(QStringLiteral("User Agreement"));
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].first, "/showWebView");
  EXPECT_EQ(pushes[0].second.value("url").toString(), Agreements::userAgreement());
  EXPECT_EQ(pushes[0].second.value("title").toString(), "User Agreement");
  EXPECT_EQ(pushes[1].second.value("url").toString(), Agreements::privacyAgreement());
  EXPECT_EQ(pushes[1].second.value("title").toString(), "Privacy Agreement");
  EXPECT_TRUE(window->isOpen());
}

TEST_F(AgreePolicyControllerTest, textsFollowTheLanguageOfTheGlobalState) {
  auto english = makeWindow();
  EXPECT_EQ(english->title(), "Summary of User and Privacy Agreement");
  EXPECT_EQ(english->agreeText(), "Agree");
  EXPECT_EQ(english->disagreeText(), "Disagree");
  EXPECT_TRUE(english->summary().startsWith("Welcome to VEYRUN!"));

  // The second window is built after the locale change and must come up in Chinese.
  global->setLocale(toSupportedLocale("zh-CN"));
  auto chinese = makeWindow();
  EXPECT_TRUE(chinese->summary().startsWith(QStringLiteral("欢迎使用VEYRUN！")));
  const PrivacyRunModel& runs = *chinese->runs();
  // The greeting and the app name are separate runs, and the name is no link. The assertion makes
  // sure that row 1 exists before it is read.
  ASSERT_GT(runs.rowCount(), 1);
  EXPECT_EQ(runs.data(runs.index(0), PrivacyRunModel::TextRole).toString(),
            QStringLiteral("欢迎使用"));
  EXPECT_EQ(runs.data(runs.index(1), PrivacyRunModel::TextRole).toString(), "VEYRUN");
  EXPECT_FALSE(runs.data(runs.index(1), PrivacyRunModel::IsLinkRole).toBool());
}

}  // namespace
}  // namespace veyrun
