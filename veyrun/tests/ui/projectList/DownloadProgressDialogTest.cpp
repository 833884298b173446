/*
 * Drives the download dialog through its QML over a real downloader and checks its messages,
 * callbacks and log lines. A test prepares a server, calls makeDownloader, normally runs getAll to
 * find what there is to fetch, and then calls open, which attaches the recorders before it starts
 * the pass. The pass advances while the test waits in the event loop, and the signals and
 * callbacks fill shown, cancels, successes and closeRequests. Scripted replies are queued in the
 * order the downloader is expected to ask for them, so a change in its requests means a change in
 * the scripts.
 */
#include "ui/projectList/DownloadProgressDialog.h"

#include <QFile>
#include <QHostAddress>

#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectDownloader.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/projectList/DialogView.h"

namespace veyrun {
namespace {

constexpr const char* dialogPhone = "13800000003";
// Project ids as a task_info.txt or a folder name carries them. The Apache test stores renamedC
// beforehand, while newA and newB are unknown to the store.
const QByteArray newA = "aaaaaaaa-1111-2222-3333-444444444441";
const QByteArray newB = "bbbbbbbb-1111-2222-3333-444444444442";
const QByteArray renamedC = "cccccccc-1111-2222-3333-444444444443";

// Names no current scanner; the one the tests use is handed to the downloader through init.
class NoCurrentScanner final : public WebDavScannerSource {
 public:
  std::optional<WebDavScanner> currentScanner() const override { return std::nullopt; }
};

// A multistatus entry of the scripted file service; a folder's href ends with "/".
QByteArray scriptedEntry(const QByteArray& href) {
  // The trailing slash decides the kind: "/SN_X/" becomes a collection, while a path without it
  // becomes a file of one byte.
  const QByteArray type = href.endsWith('/') ? "<D:resourcetype><D:collection/></D:resourcetype>"
                                             : "<D:resourcetype/><D:getcontentlength>1"
                                               "</D:getcontentlength>";
  return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + type +
         "<D:getlastmodified>Tue, 15 Dec 2026 10:00:00 GMT</D:getlastmodified></D:prop>"
         "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

// The folder's own entry comes first, as a WebDAV listing includes the folder that was asked for.
// With no entries the reply therefore still holds one response, which stands for an empty folder.
// The entries must already be XML from scriptedEntry, since they are appended as they are.
QByteArray scriptedListing(const QByteArray& folder, const QList<QByteArray>& entries) {
  QByteArray body =
      R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">)" + scriptedEntry(folder);
  for (const QByteArray& entry : entries) body += entry;
  return test::ScriptedHttpServer::reply(207, body + "</D:multistatus>",
                                         "Content-Type: text/xml\r\n");
}

// The dialog on its QML, offscreen, over the real downloader of a pellar scanner's file
// service: Apache for a whole download, a scripted peer for the failures.
class DownloadProgressDialogTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use store without
  // checking it.
  void SetUp() override {
    auto opened = ObjectStore::open(folders.path("default.realm"),
                                    RealmDatabase::schemaOf(DatabaseType::Local));
    ASSERT_TRUE(opened);
    store = *opened;
  }
  void TearDown() override {
    // The view goes before the dialog it is bound to. The dialog must go here too and not with the
    // fixture's members: its going can call onCancel, which writes to cancels, and cancels is
    // declared later and so would already be destroyed.
    view.reset();
    dialog.reset();
  }

  // The time-out bounds how long a stalled reply holds the pass, so the tests with a stalling peer
  // pass a short one.
  void makeDownloader(int port, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    WebDavSettings settings;
    settings.port = port;
    settings.dav.transferTimeout = timeout;
    settings.dav.allowRequest = [](const QUrl& url) {
      return QHostAddress(url.host()).isLoopback();
    };
    downloader = std::make_unique<ProjectDownloader>(
        ProjectDownloaderDeps{.scanners = scanners,
                              .webDav = std::move(settings),
                              .store = [this] { return store; },
                              .userPhone = [] { return QString(dialogPhone); },
                              .cacheFolder = folders.get().temporary});
    downloader->init(
        DownloadScanner{
            .type = SlamDeviceType::pellar, .sn = QString("SN-EMU-1"), .ip = "127.0.0.1"},
        dialogPhone);
    // Hands over the records the store holds at this moment, so a test that needs a project to be
    // known writes it before calling makeDownloader.
    downloader->setProjects(store->all<Project>().value());
  }
  void open() {
    dialog = std::make_unique<DownloadProgressDialog>(
        *downloader,
        DownloadProgressCallbacks{.onSuccess = [this] { ++successes; },
                                  .onCancel = [this](bool close) { cancels.push_back(close); }});
    // Connected before start, so no change is missed. The opening message is already set by then
    // and is not recorded, so shown begins with the first change after it.
    QObject::connect(dialog.get(), &DownloadProgressDialog::messageChanged, dialog.get(), [this] {
      shown << dialog->message();
      // Grabbed while the line is up: the pass goes on at once.
      if (dialog->message().startsWith("Reading SN_001. Syncing projects: 1/")) {
        view->screenshot("projects-download-progress");
      }
    });
    // Only counts the requests; the dialog is not closed here, so a test that wants it gone closes
    // or resets it itself.
    QObject::connect(dialog->dialog(), &BaseDialog::closeRequested, dialog.get(),
                     [this] { ++closeRequests; });
    // The view has to exist before start, because the message handler above takes its screenshot
    // through it.
    view = std::make_unique<test::DialogView>();
    view->show("DownloadProgressWindow.qml", "downloadDialog", dialog.get());
    dialog->start();
  }
  // The filter matches part of a line, so the text may leave out what the logger puts around it.
  [[nodiscard]] int logCount(const QString& line) const {
    return int(test::logLines(folders.get().appSupport).filter(line).size());
  }

  // Declared first and so destroyed last, after the store and the downloader that keep their files
  // in it.
  test::TempFolders folders;
  NoCurrentScanner scanners;
  std::shared_ptr<ObjectStore> store;
  std::unique_ptr<ProjectDownloader> downloader;
  std::unique_ptr<DownloadProgressDialog> dialog;
  std::unique_ptr<test::DialogView> view;
  QStringList shown;
  // One entry for each onCancel call: true when the abort button asks for the dialog to be closed,
  // false when the dialog merely goes away.
  std::vector<bool> cancels;
  int successes = 0;
  int closeRequests = 0;
};

TEST_F(DownloadProgressDialogTest, aDownloadFromApacheShowsEachStepAndSucceeds) {
  test::ApacheDav& dav = test::ApacheDav::shared();
  ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
  // The file closes as the lambda returns, so its bytes are on disk before Apache is asked for
  // them. A failed ASSERT leaves only the lambda, not the test.
  auto put = [&](const QString& path, const QByteArray& bytes) {
    const QString onDisk = QDir(dav.documentRoot()).filePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(onDisk).path()));
    QFile file(onDisk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  // Three folders hold a task_info.txt, two under SN_001 and one under SN_002. These make the
  // total of 3; readme.txt adds nothing to it, though it counts as an entry of the root.
  put("SN_001/first/task_info.txt", newA);
  put("SN_001/first/a.las", QByteArray(300, 'a'));
  put("SN_001/second/task_info.txt", newB);
  put("SN_002/renamed on scanner/task_info.txt", renamedC);
  put("readme.txt", "not a sortie");
  for (const char* top : {"SN_001", "SN_002", "readme.txt"}) {
    dav.handOver(QDir(dav.documentRoot()).filePath(top));
  }
  // The store knows renamedC as "old name" while the scanner's folder has another name. This is
  // written before makeDownloader, which reads the known records.
  ASSERT_TRUE(store->write([](StoreWriter& writer) {
    return writer.put(Project(1, QString::fromLatin1(renamedC), "SN_002", "SN-EMU-1",
                              "2026-01-01 00:00:00", dialogPhone, QString("old name")));
  }));
  makeDownloader(dav.port());
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 3);

  open();
  // Read before waitUntil runs the event loop again, so the opening message is still up.
  EXPECT_EQ(view->text("downloadTitle").toStdString(), "Sync Project");
  EXPECT_EQ(view->text("downloadMessage").toStdString(), "Reading device projects...");
  EXPECT_EQ(view->text("downloadAbort").toStdString(), "Abort");
  ASSERT_TRUE(test::waitUntil([&] { return successes == 1; }, test::longWait));
  // The root as Apache lists it: the test's three entries beside the server's own.
  const auto rootEntries =
      QDir(dav.documentRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
  // The renamed project counts in the 3 of "1/3" and "2/3", yet it gets no progress line of its
  // own and is not among the "Succeeded 2 projects".
  EXPECT_EQ(shown.join(" / ").toStdString(),
            "Succeed in getting sortie list of " + std::to_string(rootEntries) +
                " / Reading SN_001. Syncing projects: 1/3 / "
                "Reading SN_001. Syncing projects: 2/3 / Succeeded 2 projects");
  EXPECT_EQ(view->text("downloadMessage").toStdString(), "Succeeded 2 projects");
  EXPECT_EQ(logCount("DownloadProgress::start start, needsUpdate true"), 1);
  EXPECT_EQ(logCount("_DownloadProgress::initState onSuccess: 2"), 1);
  EXPECT_TRUE(cancels.empty());

  // The screen closes it after success; its going tells the screen without asking to close.
  dialog->dialog()->close();
  view.reset();
  dialog.reset();
  EXPECT_EQ(cancels, std::vector<bool>{false});

  // The downloader keeps the gone dialog's callbacks; a later pass reaches nobody.
  downloader->setProjects({});
  // The known records were emptied just before, so the projects on the server are compared with
  // nothing. The counters below must stay as they were when the dialog went.
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(cancels, std::vector<bool>{false});
}

TEST_F(DownloadProgressDialogTest, aNetworkFailureShowsTheFailureAndTheButtonDismissesIt) {
  test::ScriptedHttpServer peer;
  // These three replies serve getAll: the root, the sortie folder in it, and the project's own
  // empty folder.
  peer.script(scriptedListing("/", {scriptedEntry("/SN_X/")}));
  peer.script(scriptedListing("/SN_X/", {scriptedEntry("/SN_X/" + newA + "/")}));
  peer.script(scriptedListing("/SN_X/" + newA + "/", {}));
  makeDownloader(QUrl(peer.url()).port(), std::chrono::milliseconds(500));
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_TRUE(downloader->needsUpdate());
  // The pass lists the root again before it enters the tree, so it needs a fresh reply. The one
  // after it promises 4000 bytes and sends five, which leaves the request waiting until the 500 ms
  // time-out fails it.
  peer.script(scriptedListing("/", {scriptedEntry("/SN_X/")}));
  // The scanner stops answering inside the project's tree: the downloader ends the pass.
  peer.script("HTTP/1.1 207 X\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n<?xml");

  open();
  ASSERT_TRUE(
      test::waitUntil([&] { return dialog->message() == "Operation failed!"; }, test::longWait))
      << shown.join(" / ").toStdString();
  EXPECT_EQ(view->text("downloadMessage").toStdString(), "Operation failed!");
  view->screenshot("projects-download-failed");
  // The failure alone reports no cancel; the callback comes with the tap, and its true asks the
  // screen to close the dialog.
  EXPECT_TRUE(cancels.empty());
  view->tap("downloadAbort");
  EXPECT_EQ(cancels, std::vector<bool>{true});
  EXPECT_EQ(successes, 0);
}

TEST_F(DownloadProgressDialogTest, abortTwiceCancelsOnceAndOutsideTapsAndBackDoNothing) {
  test::ScriptedHttpServer peer;
  // Four replies serve getAll: the root, the sortie folder with two projects, and each project's
  // empty folder. The second project shows later that the pass does not move on after the abort.
  peer.script(scriptedListing("/", {scriptedEntry("/SN_X/")}));
  peer.script(scriptedListing(
      "/SN_X/", {scriptedEntry("/SN_X/" + newA + "/"), scriptedEntry("/SN_X/" + newB + "/")}));
  peer.script(scriptedListing("/SN_X/" + newA + "/", {}));
  peer.script(scriptedListing("/SN_X/" + newB + "/", {}));
  // Longer than in the failure test, so that the taps and keys below arrive while the first tree
  // is still stalled.
  makeDownloader(QUrl(peer.url()).port(), std::chrono::milliseconds(1500));
  ASSERT_TRUE(test::await(downloader->getAll()));
  peer.script(scriptedListing("/", {scriptedEntry("/SN_X/")}));
  // The first tree stalls: the pass waits there while the operator aborts.
  peer.script("HTTP/1.1 207 X\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n<?xml");

  open();
  // The root holds one entry besides itself, hence "of 1". Once this line has been shown, the next
  // request is the one that stalls.
  ASSERT_TRUE(test::waitUntil([&] { return shown.contains("Succeed in getting sortie list of 1"); },
                              test::longWait));
  view->tapAt({3, 3});
  view->key(Qt::Key_Escape);
  view->key(Qt::Key_Back);
  EXPECT_FALSE(dialog->dialog()->isClosing());
  EXPECT_TRUE(cancels.empty());

  // Both taps reach the downloader and write its line, but the dialog passes on only the first one
  // as a cancel.
  view->tap("downloadAbort");
  view->tap("downloadAbort");
  EXPECT_EQ(cancels, std::vector<bool>{true});
  EXPECT_EQ(logCount("ProjectDownloader::cancel 点击中止按钮"), 2);
  // The stalled request ends by its time-out; that failure is the abort's own and shows nothing.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(2500));
  // The fixed wait of 2500 ms outlasts the 1500 ms time-out, so the request has failed by now and
  // a wrong message would be up.
  EXPECT_NE(dialog->message().toStdString(), "Operation failed!");
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(store->all<Project>().value().empty()) << "the pass stopped before its next project";
  dialog.reset();
  EXPECT_EQ(cancels, std::vector<bool>{true}) << "its going after an abort reports nothing more";
}

// getAll is not run and no reply is scripted, so the downloader has nothing to update. start then
// asks for the close within its own call, which is why closeRequests can be read with no wait. The
// dialog's later going still reports one cancel with false.
TEST_F(DownloadProgressDialogTest, nothingToDownloadClosesTheDialogAtOnce) {
  test::ScriptedHttpServer peer;
  makeDownloader(QUrl(peer.url()).port());
  open();
  EXPECT_EQ(closeRequests, 1);
  EXPECT_FALSE(view->item("downloadProgressDialog")->isVisible());
  EXPECT_EQ(logCount("DownloadProgress::start start, needsUpdate false"), 1);
  view.reset();
  dialog.reset();
  EXPECT_EQ(cancels, std::vector<bool>{false});
}

}  // namespace
}  // namespace veyrun
