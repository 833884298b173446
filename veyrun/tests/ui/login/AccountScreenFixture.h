/*
 * Builds a complete in-process app around each account screen test, so that a controller under
 * test runs with real services while the fake cloud answers its requests. SetUp installs the
 * global state and the HTTP client, registers the pages and leaves "/login" on top of "/"; a test
 * then takes screenDeps() for its controller, enters values and reads back requests, routes,
 * dialogs and logs. The process-wide installs point at members of the fixture, so TearDown takes
 * them out before the members are destroyed.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/login/RegisterController.h"
#include "widgets/dialog/DialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

using Fields = std::vector<std::pair<QString, QString>>;

// The dialog layer as a test sees it: the request on screen.
class AccountDialogs final : public DialogLayer {
 public:
  // Nothing resets `shown`, so has_value() tells that a dialog was requested at some point in the
  // test, not that it is still open. A later request replaces the earlier one.
  void present(const DialogRequest& request) override { shown = request; }
  std::optional<DialogRequest> shown;
};

// An account screen's world: the app's global state (secrets in memory), the real cloud
// client on the fake cloud (its toasts recorded), the navigator holding "/" and "/login", the
// dialog queue and the toast service on the test clock.
class AccountScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked first because cloud.host() goes into the global state's settings below.
    ASSERT_TRUE(cloud.isListening());
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    GlobalDeps deps = globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    // Host and environment have to be in `deps` before this move; later changes to `deps` would
    // not reach the Global.
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    api::HttpManager::install(&http);
    for (const char* name : {"/", "/login", "/register", "/forget", "/showWebView"}) {
      Routes::registerPage(name, {QUrl(QStringLiteral("qrc:/page.qml")), {}});
    }
    navigator.pushNamed("/");
    navigator.pushNamed("/login");
    dialogs.attachLayer(layer);
  }
  void TearDown() override {
    dialogs.detachLayer();
    api::HttpManager::install(nullptr);
    Global::install(nullptr);
    Routes::clearRegistrations();
    F::resetForTest();
  }

  // Calls Global::instance(), so it can be used only between SetUp and TearDown. All controllers
  // built from it work on the one `layout`.
  AccountScreenDeps screenDeps() {
    return AccountScreenDeps{.navigator = navigator,
                             .dialogs = dialogs,
                             .global = Global::instance(),
                             .layout = layout,
                             .phoneUtil = PhoneNumberUtil::withLibPhoneNumber(),
                             .toasts = toasts,
                             .timers = timers};
  }
  // Types a valid number into a phone input and waits until the input reports it valid (the
  // country's own check may report first).
  static bool typeNumber(QObject* phoneInput, const QString& digits, const QString& country) {
    auto* input = qobject_cast<InputWidgetState*>(phoneInput);
    if (!input) return false;
    input->selectCountry(country);
    bool valid = false;
    // Connected before edit() so that a report raised during the call is not missed. `valid`
    // follows the latest report, so an early "invalid" does not end the wait.
    const auto connection = QObject::connect(input, &InputWidgetState::numberValidated,
                                             [&](bool isValid) { valid = isValid; });
    input->edit(digits, static_cast<int>(digits.size()));
    const bool done = waitUntil([&] { return valid; }, longWait);
    // The lambda refers to the local `valid`, so the connection must not outlive this function.
    QObject::disconnect(connection);
    return done;
  }
  static Fields sortedForm(const QJsonObject& request) {
    Fields fields = FakeCloud::form(request);
    // Pairs sort by name, then value, which frees comparisons from the order of sending:
    // "password" comes before "phone".
    std::sort(fields.begin(), fields.end());
    return fields;
  }
  std::vector<QJsonObject> requestsTo(const QString& path) const {
    std::vector<QJsonObject> found;
    for (const QJsonObject& request : cloud.requests()) {
      if (request.value("path").toString() == path) found.push_back(request);
    }
    return found;
  }
  QStringList routeNames() const {
    QStringList names;
    for (const Route& route : navigator.routes()) names << route.name;
    return names;
  }
  // No request arrives within a short while.
  bool staysQuiet() const {
    // The condition is never true, so the wait lasts the full 300 ms. Requests made earlier in the
    // test also make the result false.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    return cloud.requests().empty();
  }
  QString appLog() { return logLines(folders.get().appSupport).join('\n'); }

  TempFolders folders;
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  QStringList clientToasts;
  // Constructed before SetUp installs the global state, so the callbacks look up
  // Global::instance() at each call instead of holding it.
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [this](const QString& text) { clientToasts << text; },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  Navigator navigator;
  // Declared before `dialogs` and `toasts`, which take it in their initialisers.
  ManualTimerSource timers;
  OvDialog dialogs{timers};
  AccountDialogs layer;
  ToastService toasts{timers};
  LoginPageLayout layout;
};

}  // namespace veyrun::test
