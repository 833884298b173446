/*
 * Runs the console against a real relay process, with one broker shared by the suite and a scanner
 * peer made for each test. startHomeOnRelay writes the relay's files and must come before
 * startLinkPreview, which uses the console it makes. endLink closes the window and clears the
 * environment variable, leaving the console to its owner.
 */
#include "ui/home/HomeDesktopLinkFixture.h"

#include <iostream>

#include <QRandomGenerator>

#include "BuildPath.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

using namespace std::chrono_literals;

HomeDesktopLinkFixture::HomeDesktopLinkFixture(const QString& libraryPath)
    : HomeDesktopFixture(libraryPath) {
  // Drawn anew for each test because the broker is shared, so one test's peer does not answer
  // another's serial number.
  const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
  sn = QStringLiteral("QUILLON%1").arg(suffix);
  code = QStringLiteral("Code%1").arg(suffix);
}

void HomeDesktopLinkFixture::SetUpTestSuite() {
  broker = std::make_unique<streamhop::test::MosquittoBroker>();
  ASSERT_TRUE(broker->start());
}

void HomeDesktopLinkFixture::TearDownTestSuite() {
  broker.reset();
}

void HomeDesktopLinkFixture::startHomeOnRelay() {
  startHomeOnRelay(broker->url());
}

void HomeDesktopLinkFixture::startHomeOnRelay(const QString& brokerUrl) {
  writeFile("config.yaml", {});
  writeFile("deploy.yaml", relayDeployment(brokerUrl));
  // Set for the whole process before the console exists, so a relay started later can inherit it;
  // endLink removes it.
  qputenv("STREAMHOP_DEPLOYMENT", dir.filePath("deploy.yaml").toUtf8());
  home = startedHome(homeDeps(subscriber, {.relayProgram = STREAMHOP_EXE,
                                           .relayWorkingFolder = dir.path(),
                                           .lasFolder = dir.filePath("las")}));
}

// A failed assertion returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void HomeDesktopLinkFixture::startLinkPreview() {
  peer = std::make_unique<streamhop::test::ScannerPeer>(broker->port(), sn, code);
  ASSERT_TRUE(peer->start()) << peer->log().toStdString();
  home->switchConnectMode(ConnectMode::link);
  home->setSerialText(sn);
  home->setCodeText(code);
  await(home->runStartPreview());
  ASSERT_TRUE(snackbar.shown.isEmpty()) << snackbar.shown.join(';').toStdString();
  ASSERT_TRUE(home->windowOpened());
  ASSERT_FALSE(peer->waitLine("channel open", 1, 30s).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return home->hasRelayConnection(); }, longWait));
}

void HomeDesktopLinkFixture::endLink() {
  window.closePreviewWindow();
  EXPECT_TRUE(waitUntil([&] { return !window.windowOpened(); }, longWait));
  qunsetenv("STREAMHOP_DEPLOYMENT");
  // Tests that never made a peer also end here, hence the null check.
  if (HasFailure() && peer) std::cerr << "--- peer ---\n" << peer->log().toStdString() << "\n";
}

}  // namespace veyrun::test
