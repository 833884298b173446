/*
 * Drives the security page's controller against a scripted cloud, a hand-advanced clock and
 * recorded dialogs, toasts and routes. A test opens a question from one of the page's rows,
 * confirms the dialog the layer recorded, and then checks requests, toasts, log and route stack.
 * Two kinds of time are mixed: the controller's own delays move only with timers.advance, while
 * network, packing and log writing finish on the real event loop and are awaited by condition. The
 * signed-in user lives in the Global singleton, so signIn comes before the call that needs a user.
 */
#include "ui/my/safeCenter/SafeCenterController.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TimeFactor.h"
#include "api/ApiAuth.h"
#include "ui/login/AccountScreenFixture.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using test::Fields;

// Used both to script the answer and to pick out the recorded requests, so the two cannot drift
// apart.
const QString uploadPath = QStringLiteral("/aiot/api/device/logfile/save");

// What Python's zipfile reads in an archive: the member names, and the text of every member.
struct ZipListing {
  // Member paths as stored in the archive, compared with paths relative to the log folder.
  QStringList names;
  // All members joined in archive order, so one search covers the whole upload.
  QString text;
};
// Reads the archive with a tool independent of the app. Any failure gives an empty listing, in
// which a search for a secret finds nothing, so a caller must also look for something that has to
// be there.
ZipListing readZip(const QByteArray& bytes) {
  QTemporaryDir dir;
  QFile file(dir.filePath("upload.zip"));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  // Closing flushes the buffered bytes; without it Python could open a truncated archive.
  file.close();
  QProcess python;
  // Undecodable bytes are replaced instead of raising, so a binary member does not make the script
  // fail.
  python.start("/usr/bin/python3",
               {"-c",
                "import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "print('\\n'.join(z.namelist()))\n"
                "print('--text--')\n"
                "for n in z.namelist(): print(z.read(n).decode('utf-8', 'replace'))\n",
                file.fileName()});
  // An archive zipfile cannot open raises in the script and ends it with a non-zero exit code,
  // which lands here just as a timeout does.
  if (!python.waitForFinished(veyrun_test::scaledMs(20000)) || python.exitCode() != 0) return {};
  const QString out = QString::fromUtf8(python.readAllStandardOutput());
  // The separator is 9 characters with its line break. For "a.log\n--text--\nhello\n" the split is
  // 6, the names are {"a.log"} and the text starts at 15.
  const qsizetype split = out.indexOf("--text--\n");
  return {.names = out.left(split).split('\n', Qt::SkipEmptyParts), .text = out.mid(split + 9)};
}

// Puts the security page on top of the route stack and supplies the steps the tests share:
// building the page, signing in, scripting an answer and confirming a question.
class SafeCenterControllerTest : public test::AccountScreenFixture {
 protected:
  void SetUp() override {
    AccountScreenFixture::SetUp();
    // The names have to be registered before pushNamed below can resolve them.
    for (const char* name : {"/my", "/safeCenter", "/modifyPassword"}) {
      Routes::registerPage(name, {QUrl(QStringLiteral("qrc:/page.qml")), {}});
    }
    // Replaces the top route left by the base fixture, so each test starts from "/", "/my",
    // "/safeCenter", the stack the deletion tests compare against.
    navigator.pop();
    navigator.pushNamed("/my");
    navigator.pushNamed("/safeCenter");
  }
  // With no packer given, the page packs the real log folder, which the successful upload test
  // relies on; a test passes its own packer to force a failure.
  std::unique_ptr<SafeCenterController> makePage(SafeCenterSettings settings = {},
                                                 SafeCenterController::Packer pack = {}) {
    // The page holds on to members of this fixture, and its export callback captures the fixture
    // itself, so it has to go before the fixture does.
    return std::make_unique<SafeCenterController>(
        SafeCenterController::Deps{.navigator = navigator,
                                   .dialogs = dialogs,
                                   .global = Global::instance(),
                                   .toasts = toasts,
                                   .timers = timers,
                                   .settings = std::move(settings),
                                   .pack = std::move(pack),
                                   .upload = {},
                                   .exportLog = [this] { ++exports; }});
  }
  // Sets the cloud token, then the user, then stores the user. The two tokens have different
  // values so that the archive test can search for each one separately.
  static void signIn() {
    Global& global = Global::instance();
    QCoro::waitFor(global.setToken(QString("cloud-token-7")));
    global.setUser(User{.id = "7",
                        .phone = "13800138000",
                        .token = QString("user-token-7"),
                        .nickname = QString("Lei"),
                        .permission = std::nullopt,
                        .dialCode = QString("+86"),
                        .email = std::nullopt});
    QCoro::waitFor(global.saveUser());
  }
  // Takes the whole envelope, because the outer status and the status inside "data" are judged
  // separately.
  void answerUpload(const QJsonObject& envelope) const {
    cloud.script({QJsonObject{{"path", uploadPath}, {"json", envelope}}});
  }
  // Confirms the question on screen, which then leaves the screen as the layer's would.
  void confirmShownDialog() {
    ASSERT_TRUE(layer.shown.has_value());
    // Copied because the reset below destroys the stored request while its dialog and callback are
    // still needed.
    const DialogRequest request = *layer.shown;
    // Cleared before confirming, so a dialog opened by the confirmation would stay recorded
    // instead of being wiped.
    layer.shown.reset();
    request.dialog->confirm();
    if (request.dismissed) request.dismissed();
  }
  // An upload ends in one of two ways: a failure closes the overlay, a success leaves it at "100%"
  // until the manual clock moves on. Waiting only for the overlay to close would hang on success.
  bool uploadEnded() {
    return test::waitUntil([&] { return !toasts.busy() || toasts.busyText() == "100%"; },
                           test::longWait);
  }

  // Counts calls of the export callback handed to the page.
  int exports = 0;
};

// Signed out, "Upload Log" opens the sign-in screen and sends nothing.
TEST_F(SafeCenterControllerTest, withoutAUserTheUploadOpensTheSignInScreen) {
  // No signIn here, so the upload takes the branch without a user.
  auto page = makePage();
  page->uploadLog();
  EXPECT_FALSE(layer.shown.has_value());
  EXPECT_EQ(routeNames().back(), "/login");
  EXPECT_TRUE(staysQuiet());
}

// After the confirm and 50 ms the log folder goes out as one multipart part "file" named by the
// local time; the archive holds the log files and none of the passwords or codes typed before;
// a data status 0 shows "100%" and, a second later, "Succeed!".
TEST_F(SafeCenterControllerTest, aConfirmedUploadSendsTheLogFolderAndTellsOfItsSuccess) {
  signIn();
  const api::AccountId account{.phone = QString("13800138000"),
                               .dialCode = "+86",
                               .email = std::nullopt,
                               .alwaysDialCode = true};
  (void)QCoro::waitFor(api::ApiAuth::changePassword(account, " old-Secret-91 ", "new-Secret-92"));
  (void)QCoro::waitFor(api::ApiAuth::checkValid(account, " code-8812 "));
  (void)QCoro::waitFor(api::ApiAuth::registerAccount(account, "reg-Secret-93", "code-7731"));
  // A known line that must turn up in the archive, proving that current log content was packed.
  LogUtils::i("SafeCenterTest", "marker", "upload-marker-1");
  // The line reaches the log some time after the call, so the upload must not start before it is
  // there.
  ASSERT_TRUE(test::waitUntil([&] { return appLog().contains("upload-marker-1"); }));
  // Listed before the upload and relative to the log folder, the form the archive's member names
  // take.
  QStringList logFiles;
  const QString logDir = folders.get().appSupport + "/log";
  for (QDirIterator it(logDir, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    logFiles << QDir(logDir).relativeFilePath(it.next());
  }
  // With an empty list the name check further down would pass without checking anything.
  ASSERT_FALSE(logFiles.isEmpty());
  answerUpload({{"status", 0}, {"message", "success"}, {"data", QJsonObject{{"status", 0}}}});
  // The account calls above have already reached the cloud, so the upload is counted from here.
  const size_t before = cloud.requests().size();

  auto page = makePage();
  page->uploadLog();
  ASSERT_TRUE(layer.shown.has_value());
  EXPECT_EQ(layer.shown->dialog->title(), "Upload Log");
  EXPECT_EQ(layer.shown->dialog->content(),
            "Confirm to upload operation log to help us fix your issues?");
  confirmShownDialog();
  // Stops one millisecond short of the delay: at 49 ms no overlay shows, at 50 ms it does.
  timers.advance(49ms);
  EXPECT_FALSE(toasts.busy());
  timers.advance(1ms);
  EXPECT_TRUE(toasts.busy());
  ASSERT_TRUE(uploadEnded());
  EXPECT_EQ(toasts.busyText(), "100%");
  EXPECT_DOUBLE_EQ(toasts.progress(), 1.0);
  // The overlay stays at "100%" for a second of the manual clock before the success toast replaces
  // it.
  EXPECT_NE(toasts.toastText(), "Succeed!");
  timers.advance(1s);
  EXPECT_FALSE(toasts.busy());
  EXPECT_EQ(toasts.toastText(), "Succeed!");

  const auto uploads = requestsTo(uploadPath);
  ASSERT_EQ(uploads.size(), 1u);
  // Compares the total as well, so a stray request to another endpoint would also be noticed.
  EXPECT_EQ(cloud.requests().size(), before + 1);
  const QJsonArray parts = uploads[0].value("multipart").toArray();
  ASSERT_EQ(parts.size(), 1);
  const QJsonObject part = parts[0].toObject();
  EXPECT_EQ(part.value("name").toString(), "file");
  const QString fileName = part.value("filename").toString();
  // The fraction may have three or six digits: both "12:30:05.123.zip" and "12:30:05.123456.zip"
  // match at the end.
  EXPECT_TRUE(
      QRegularExpression(R"(^appLog_\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?\.zip$)")
          .match(fileName)
          .hasMatch())
      << fileName.toStdString();
  // Looks at the undecoded body, because the file name must stand in the part's header literally,
  // with its space and colons unescaped.
  const QByteArray raw = QByteArray::fromBase64(uploads[0].value("body").toString().toLatin1());
  EXPECT_TRUE(raw.contains("filename=\"" + fileName.toUtf8() + "\""));

  const ZipListing zip = readZip(QByteArray::fromBase64(part.value("data").toString().toLatin1()));
  for (const QString& file : logFiles) EXPECT_TRUE(zip.names.contains(file)) << file.toStdString();
  // Also shows that the archive was readable, without which the searches for secrets below would
  // prove nothing.
  EXPECT_TRUE(zip.text.contains("upload-marker-1"));
  // Two of these were typed with blanks around them; searching for the bare value finds them
  // trimmed or not.
  for (const char* secret : {"old-Secret-91", "new-Secret-92", "code-8812", "reg-Secret-93",
                             "code-7731", "cloud-token-7", "user-token-7"}) {
    EXPECT_FALSE(zip.text.contains(secret)) << secret;
    EXPECT_FALSE(appLog().contains(secret)) << secret;
  }
}

// An answer that is no upload (a data status other than 0, none, no data map, a refusal) is
// logged as a failure; no success toast; the overlay closes and the page stays.
TEST_F(SafeCenterControllerTest, anAnswerThatIsNoUploadIsLoggedAsAFailure) {
  struct Case {
    const char* name;
    QJsonObject envelope;
    const char* logged;
  };
  // Only the first case carries a message inside "data", and that text must reach the log; the
  // last is refused by the outer status.
  const Case cases[] = {
      {"data status 1",
       {{"status", 0},
        {"message", "ok"},
        {"data", QJsonObject{{"status", 1}, {"message", "full"}}}},
       "Failed to upload log file, full"},
      {"no data status", {{"status", 0}, {"message", "ok"}, {"data", QJsonObject{}}}, "Failed to"},
      {"no data map", {{"status", 0}, {"message", "ok"}, {"data", QJsonValue()}}, "Failed to"},
      {"refused", {{"status", 80}, {"message", "refused here"}}, "Failed to"},
  };
  signIn();
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    answerUpload(item.envelope);
    const size_t before = requestsTo(uploadPath).size();
    // The log grows over all cases, so each one is measured as exactly one record more than this
    // count.
    const qsizetype logged = appLog().count("SafeCenterPage::uploadLogFile");
    // Clears what the previous case left on screen before the toast is judged again.
    toasts.hideToast();
    auto page = makePage();
    page->uploadLog();
    confirmShownDialog();
    timers.advance(50ms);
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo(uploadPath).size() == before + 1; },
                                test::longWait));
    ASSERT_TRUE(uploadEnded());
    // uploadEnded also accepts "100%", so this pins down that the overlay really closed.
    EXPECT_FALSE(toasts.busy());
    ASSERT_TRUE(test::waitUntil(
        [&] { return appLog().count("SafeCenterPage::uploadLogFile") == logged + 1; }));
    EXPECT_TRUE(appLog().contains(item.logged));
    // Lets the second pass after which a success would have shown its toast.
    timers.advance(1s);
    EXPECT_NE(toasts.toastText(), "Succeed!");
    EXPECT_EQ(routeNames().back(), "/safeCenter");
  }
}

// A log folder that cannot be packed is logged under the packing step; nothing is sent.
TEST_F(SafeCenterControllerTest, aPackingFailureIsLoggedAndSendsNothing) {
  signIn();
  // The packer fails at once, so only the controller's handling of the error is exercised.
  auto page = makePage({}, []() -> QCoro::Task<Result<QString, LogArchiveError>> {
    co_return failure(LogArchiveError::LogFolderUnavailable, QStringLiteral("gone"));
  });
  page->uploadLog();
  confirmShownDialog();
  timers.advance(50ms);
  ASSERT_TRUE(test::waitUntil([&] { return appLog().contains("SafeCenterPage::_getAndUploadLog"); },
                              test::longWait));
  EXPECT_FALSE(toasts.busy());
  EXPECT_TRUE(staysQuiet());
}

// Without a deletion endpoint the row is hidden and nothing is asked; with one, a confirmed
// deletion sends the request, then toasts, signs out and leaves "/login" right above "/"; a
// refusal keeps the user signed in on the page.
TEST_F(SafeCenterControllerTest, deletionNeedsItsEndpointAndSignsOutOnlyOnSuccess) {
  signIn();
  // The user is signed in, so the missing endpoint alone hides the row.
  auto hidden = makePage();
  EXPECT_FALSE(hidden->showDelete());
  hidden->deleteAccount();
  EXPECT_FALSE(layer.shown.has_value());

  // The setting omits the "/v2" under which the request arrives at the cloud, as the scripted path
  // shows.
  auto page = makePage({.deletePath = "/user/deleteAccount"});
  ASSERT_TRUE(page->showDelete());
  cloud.script({QJsonObject{{"path", "/v2/user/deleteAccount"},
                            {"json", QJsonObject{{"status", 80}, {"message", "refused"}}}}});
  page->deleteAccount();
  ASSERT_TRUE(layer.shown.has_value());
  EXPECT_EQ(layer.shown->dialog->title(), "Delete your account");
  EXPECT_TRUE(layer.shown->dialog->content().contains(
      "Are you sure you want to permanently delete your account?"));
  confirmShownDialog();
  ASSERT_TRUE(test::waitUntil([&] { return !clientToasts.isEmpty(); }, test::longWait));
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.busy(); }, test::longWait));
  EXPECT_TRUE(Global::instance().isLogin());
  // A success leaves the page after one second, so the same second must pass here before the stack
  // proves anything.
  timers.advance(1s);
  EXPECT_EQ(routeNames(), QStringList({"/", "/my", "/safeCenter"}));

  cloud.script({QJsonObject{{"path", "/v2/user/deleteAccount"},
                            {"json", QJsonObject{{"status", 0}, {"message", "ok"}}}}});
  // The same page object is used again: a refusal must leave it able to ask and send once more.
  page->deleteAccount();
  ASSERT_TRUE(layer.shown.has_value());
  confirmShownDialog();
  ASSERT_TRUE(
      test::waitUntil([&] { return !Global::instance().user().has_value(); }, test::longWait));
  EXPECT_EQ(toasts.toastText(), "Your account is deleted successfully!");
  EXPECT_EQ(secrets.count("airPortToken"), 0u);
  // User and token are already gone, but the pages change only when the clock has moved a second.
  EXPECT_EQ(routeNames(), QStringList({"/", "/my", "/safeCenter"}));
  timers.advance(1s);
  EXPECT_EQ(routeNames(), QStringList({"/", "/login"}));
  const auto sent = requestsTo("/v2/user/deleteAccount");
  ASSERT_EQ(sent.size(), 2u);
  // The second request is the accepted one. This user has no e-mail, and the form carries only the
  // dial code and phone.
  EXPECT_EQ(sortedForm(sent[1]), (Fields{{"dial_code", "+86"}, {"phone", "13800138000"}}));
}

// A user signed out while the question was on screen (a refused token does that) ends the
// deletion with a toast: nothing is sent, no overlay stays, the pages stay as they are.
TEST_F(SafeCenterControllerTest, aUserSignedOutWhileTheQuestionShowsEndsTheDeletion) {
  signIn();
  auto page = makePage({.deletePath = "/user/deleteAccount"});
  page->deleteAccount();
  ASSERT_TRUE(layer.shown.has_value());
  // Signs out between question and confirmation, so the user present when the dialog opened must
  // not be relied on afterwards.
  QCoro::waitFor(Global::instance().logOut());
  ASSERT_FALSE(Global::instance().user().has_value());
  confirmShownDialog();
  ASSERT_TRUE(test::waitUntil([&] { return toasts.toastVisible(); }, test::longWait));
  EXPECT_EQ(toasts.toastText(), "Error getting user info. Please sign in and try again.");
  EXPECT_FALSE(toasts.busy());
  timers.advance(1s);
  EXPECT_EQ(routeNames(), QStringList({"/", "/my", "/safeCenter"}));
  EXPECT_TRUE(requestsTo("/v2/user/deleteAccount").empty());
}

// The password row opens its screen; the export needs no user.
TEST_F(SafeCenterControllerTest, thePasswordAndExportRows) {
  // Nobody is signed in here, and both rows must still work.
  auto page = makePage();
  page->exportLog();
  EXPECT_EQ(exports, 1);
  page->modifyPassword();
  EXPECT_EQ(routeNames().back(), "/modifyPassword");
}

}  // namespace
}  // namespace veyrun
