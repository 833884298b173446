#pragma once

#include <memory>

#include "support/MosquittoBroker.h"
#include "support/ScannerPeer.h"
#include "ui/home/HomeDesktopFixture.h"

namespace veyrun::test {

// The "Link" road end to end: one local mosquitto for the suite, the real relay started by the
// console and the aiortc scanner peer under a serial number and code of the test's own.
class HomeDesktopLinkFixture : public HomeDesktopFixture {
 protected:
  explicit HomeDesktopLinkFixture(const QString& libraryPath);

  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // The relay's files in the test folder and the console on the real relay, whose broker is
  // the suite's or the one at brokerUrl.
  void startHomeOnRelay();
  void startHomeOnRelay(const QString& brokerUrl);
  // The peer up, the preview started and the relay connected over an open data channel.
  void startLinkPreview();
  // Closes the window and forgets the relay's files; prints the peer's log after a failure.
  void endLink();

  static inline std::unique_ptr<streamhop::test::MosquittoBroker> broker;
  NoSubscriber subscriber;
  QString sn;
  QString code;
  std::unique_ptr<streamhop::test::ScannerPeer> peer;
  std::unique_ptr<HomeDesktopController> home;
};

}  // namespace veyrun::test
