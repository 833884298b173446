// The sign-in screen, the privacy page and the web page screen on their real QML files and
// controllers, the real navigator, dialog queue and toast service, with the real cloud client
// in front of the fake cloud.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/AppController.h"
#include "app/Global.h"
#include "flavors/Flavor.h"
#include "generated/l10n/MessageSeam.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/ProvidedSingletons.h"
#include "support/QuickWaits.h"
#include "support/TestGlobal.h"
#include "ui/login/AccountPages.h"
#include "ui/login/LoginPageLayout.h"
#include "ui/my/MyPages.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/dialog/DialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Keeps the addresses instead of opening a browser.
class KeptOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override {
    opened.append(url.toString());
    return true;
  }
  QStringList opened;
};

// The dialog layer of the test window: the dialog on screen, which the QML shows in the
// standard dialog body.
class ShownDialog final : public QObject, public DialogLayer {
  Q_OBJECT
  Q_PROPERTY(QObject* dialog READ dialog NOTIFY changed)

 public:
  void present(const DialogRequest& request) override {
    shown = request.dialog;
    dismiss = request.dismissed;
    connect(shown, &BaseDialog::closeRequested, this, [this] {
      shown = nullptr;
      if (dismiss) std::exchange(dismiss, {})();
      Q_EMIT changed();
    });
    Q_EMIT changed();
  }
  [[nodiscard]] QObject* dialog() const { return shown; }

 Q_SIGNALS:
  void changed();

 private:
  QPointer<BaseDialog> shown;
  std::function<void()> dismiss;
};

// One test function's app: global state and secrets in a temporary folder, the fake cloud
// behind the client, and the shell's services the pages use.
struct AccountWorld {
  AccountWorld() {
    api::HttpManager::install(&http);
    dialogs.attachLayer(layer);
    navigator.pushNamed("/");
    logins = Global::instance().loginStatus().listen(
        [this](const LoginStatus& status) { loggedIn = status == LoginStatus::login; });
  }
  ~AccountWorld() {
    dialogs.detachLayer();
    api::HttpManager::install(nullptr);
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  test::FakeCloud cloud;
  // Installed before the members below, which take the installed global state.
  bool globalInstalled = installGlobal();
  test::ManualTimerSource timers;
  ToastService toasts{timers};
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [this](const QString& text) { toasts.showToast(text); },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  Navigator navigator;
  OvDialog dialogs{timers};
  ShownDialog layer;
  BackGuard guard{timers};
  BackGuard slamGuard{timers};
  KeptOpener opener;
  ControlFactory controls{ControlFactory::Services{.pageHeaderGuard = guard,
                                                   .slamSettingGuard = slamGuard,
                                                   .navigator = navigator,
                                                   .toasts = toasts,
                                                   .opener = opener}};
  AccountPages pages{navigator, dialogs, Global::instance(), PhoneNumberUtil::withLibPhoneNumber(),
                     toasts,    timers};
  ControllerRegistry registry;
  AppController app{Global::instance()};
  MyPages my{MyPages::Deps{.navigator = navigator,
                           .dialogs = dialogs,
                           .global = Global::instance(),
                           .toasts = toasts,
                           .timers = timers,
                           .registry = registry,
                           .app = app,
                           .account = pages,
                           .watchDevice = {}}};
  bool loggedIn = false;
  Subscription logins;

 private:
  bool installGlobal() {
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    return true;
  }
};

class AccountHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* accountPages READ accountPages NOTIFY changed)
  Q_PROPERTY(QObject* controls READ controls NOTIFY changed)
  Q_PROPERTY(QObject* dialogLayer READ dialogLayer NOTIFY changed)
  Q_PROPERTY(QObject* toasts READ toasts NOTIFY changed)

 public:
  // A fresh app; `zh` runs it in Chinese.
  Q_INVOKABLE void reset(bool zh) {
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/test/Home.qml"), {}});
    AccountPages::registerPages();
    MyPages::registerPages();
    // The last test's items are gone: its world goes before the next global state replaces
    // the one it refers to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    worlds.clear();
    worlds.push_back(std::make_unique<AccountWorld>());
    world().pages.setFeedbackSettings(
        {.baseUrl = world().cloud.origin(), .timeout = std::chrono::seconds(30)});
    // The legal documents' host, on loopback as every host of the maker is in these tests.
    Global::instance().prefs().setText(QStringLiteral("Agreements.host"), documentHost());
    if (zh) Global::instance().setLocale(SupportedLocale{"zh", "CN"});
    // The pages reach the shell's services as in the app.
    if (context) {
      // Singletons are made once per engine: the new world's objects replace the last one's.
      test::clearSingletonsForNewWorld(*context->engine());
      provideAll(*context->engine(), world().pages, world().my, world().controls, world().toasts,
                 world().navigator);
    }
    Q_EMIT changed();
  }
  void useContext(QQmlContext* root) { context = root; }
  [[nodiscard]] QObject* accountPages() const { return &world().pages; }
  [[nodiscard]] QObject* controls() const { return &world().controls; }
  [[nodiscard]] QObject* dialogLayer() const { return &world().layer; }
  [[nodiscard]] QObject* toasts() const { return &world().toasts; }

  Q_INVOKABLE void script(const QString& rulesJson) {
    world().cloud.script(QJsonDocument::fromJson(rulesJson.toUtf8()).array());
  }
  // The paths the fake cloud received, and one request's form fields as it read them.
  Q_INVOKABLE QStringList requestPaths() const {
    QStringList paths;
    for (const QJsonObject& request : world().cloud.requests()) {
      paths << request.value("path").toString();
    }
    return paths;
  }
  Q_INVOKABLE QVariantMap form(int index) const {
    QVariantMap fields;
    const auto requests = world().cloud.requests();
    if (index < 0 || index >= static_cast<int>(requests.size())) return fields;
    for (const auto& [name, value] : test::FakeCloud::form(requests[index])) {
      fields.insert(name, value);
    }
    return fields;
  }
  Q_INVOKABLE QVariantMap json(int index) const {
    const auto requests = world().cloud.requests();
    if (index < 0 || index >= static_cast<int>(requests.size())) return {};
    return requests[index].value("json").toObject().toVariantMap();
  }
  Q_INVOKABLE int routeCount() const { return static_cast<int>(world().navigator.routes().size()); }
  Q_INVOKABLE QString topRoute() const {
    const auto& routes = world().navigator.routes();
    return routes.empty() ? QString() : routes.back().name;
  }
  Q_INVOKABLE QVariantMap topArgument() const {
    const auto& routes = world().navigator.routes();
    return routes.empty() ? QVariantMap() : routes.back().argument.toMap();
  }
  // The top route's argument as it stands (not turned into a map).
  Q_INVOKABLE QVariant topArgumentValue() const {
    const auto& routes = world().navigator.routes();
    return routes.empty() ? QVariant() : routes.back().argument;
  }
  // A signed-in user with this phone number, dial code and e-mail address ("" for none).
  Q_INVOKABLE void signInUser(const QString& phone, const QString& dial, const QString& email) {
    Global& global = Global::instance();
    QCoro::waitFor(global.setToken(QStringLiteral("cloud-token-7")));
    global.setUser(User{.id = QStringLiteral("7"),
                        .phone = phone,
                        .token = QStringLiteral("user-token-7"),
                        .nickname = std::nullopt,
                        .permission = std::nullopt,
                        .dialCode = dial.isEmpty() ? std::nullopt : std::optional<QString>(dial),
                        .email = email.isEmpty() ? std::nullopt : std::optional<QString>(email)});
  }
  Q_INVOKABLE bool userHeld() const { return Global::instance().user().has_value(); }
  // The app's language as the shell's locale holder sets it; the windows follow its direction.
  Q_INVOKABLE void chooseLanguage(const QString& languageTag) {
    world().app.setLocaleTag(languageTag);
  }
  // The app's stored locale.
  Q_INVOKABLE void useLocale(const QString& language, const QString& country) {
    Global::instance().setLocale(SupportedLocale{language, country});
  }
  // Stores the signed-in user, which the app announces as a sign-in.
  Q_INVOKABLE void announceLogin() { QCoro::waitFor(Global::instance().saveUser()); }
  // Names the safety centre's deletion endpoint, or none.
  Q_INVOKABLE void setDeletePath(const QString& path) {
    Global::instance().prefs().setText("Account.deletePath", path);
  }
  // The parts of the last upload the fake cloud read: name and file name of each.
  Q_INVOKABLE QVariantList uploadedParts() const {
    QVariantList parts;
    for (const QJsonObject& request : world().cloud.requests()) {
      if (request.value("path").toString() != "/aiot/api/device/logfile/save") continue;
      parts.clear();
      for (const QJsonValue& part : request.value("multipart").toArray()) {
        parts << QVariantMap{{"name", part["name"].toString()},
                             {"filename", part["filename"].toString()}};
      }
    }
    return parts;
  }
  Q_INVOKABLE void pushLogin() { world().navigator.pushNamed("/login"); }
  Q_INVOKABLE void pushRoute(const QString& name) { world().navigator.pushNamed(name); }
  Q_INVOKABLE QStringList routeNames() const {
    QStringList names;
    for (const Route& route : world().navigator.routes()) names << route.name;
    return names;
  }
  // The test clock of the count-downs and toasts.
  Q_INVOKABLE void advanceClock(int milliseconds) {
    world().timers.advance(std::chrono::milliseconds(milliseconds));
  }
  Q_INVOKABLE bool loggedIn() const { return world().loggedIn; }
  Q_INVOKABLE QString storedEmail() const {
    const auto& user = Global::instance().user();
    return user ? user->email.value_or("") : "";
  }
  Q_INVOKABLE bool tokenStored() const { return world().secrets.count("airPortToken") == 1; }
  Q_INVOKABLE QStringList openedUrls() const { return world().opener.opened; }
  Q_INVOKABLE QString documentHost() const { return world().cloud.origin() + "/docs"; }
  Q_INVOKABLE void selectCountry(QObject* page, const QString& code) {
    auto* view = page ? page->property("view").value<QObject*>() : nullptr;
    auto* input = view ? view->property("phoneInput").value<QObject*>() : nullptr;
    if (input) QMetaObject::invokeMethod(input, "selectCountry", Q_ARG(QString, code));
  }
  Q_INVOKABLE void useShared(bool byPhone) {
    auto* layout = qobject_cast<LoginPageLayout*>(world().pages.layoutObject());
    layout->setIsByPhone(byPhone);
  }
  // Saves an item's picture as test-artifacts/<name>.png when the folder is named.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    const QString folder = qEnvironmentVariable("VEYRUN_ACCOUNT_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    const QImage whole = item->window()->grabWindow();
    const QPointF origin = item->mapToScene({0, 0});
    return whole
        .copy(QRect(origin.toPoint(),
                    QSize(static_cast<int>(item->width()), static_cast<int>(item->height()))))
        .save(QDir(folder).filePath(name + ".png"));
  }

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] AccountWorld& world() const { return *worlds.back(); }

  QQmlContext* context = nullptr;
  std::vector<std::unique_ptr<AccountWorld>> worlds;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    veyrun::l10n::installMessageSeam({}, {});
    QQmlContext& context = *engine->rootContext();
    harness.useContext(&context);
    harness.reset(false);
    context.setContextProperty(QStringLiteral("harness"), &harness);
    provideAll(*context.engine(), dimens, styles, texts);
  }

 private:
  AccountHarness harness;
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(account, veyrun::Setup)

#include "AccountQuickTest.moc"
