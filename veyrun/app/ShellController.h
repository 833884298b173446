#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "widgets/EngineProvided.h"
#include "widgets/dialog/AgreePolicyController.h"
#include "widgets/dialog/PrivacyTokenModel.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class AppController;
class ChannelRegistry;
class ControllerRegistry;
class Global;
class LocationController;
class Navigator;
class OvDialog;
class QmlDialogLayer;

// The desktop menu's items, in menu and page order.
enum class DesktopMenuKey { home, settings, about };

// The QML pages of the desktop shell's three slots; an empty slot is shown as a
// transparent page.
struct DesktopPageSlots {
  QUrl home{};
  QUrl settings{};
  QUrl about{};
};

// What the shell needs of the desktop settings controller: a flag it toggles on
// every menu selection.
class DesktopMenuFlag {
 public:
  virtual ~DesktopMenuFlag() = default;
  virtual void toggleMenuFlag() = 0;
};

// Seams of parts of the app that come later; empty hooks are skipped.
struct ShellHooks {
  // Starts the RTK module; `isTest` is true in the DEV environment. Not awaited.
  std::function<void(bool isTest)> initKavo{};
  // The internet flag of the connection controller; none while it is unknown.
  std::function<std::optional<bool>()> isInternetConnected{};
};

// What the shell works with; every reference outlives the controller.
struct ShellDeps {
  Global& global;
  Navigator& navigator;
  AppController& app;
  OvDialog& dialogs;
  QmlDialogLayer& dialogLayer;
  TimerSource& timers;
  const ChannelRegistry& channels;
  LocationController& location;
  // Where the desktop controller is made, when a part of the app registered it.
  ControllerRegistry& controllers;
  DesktopPageSlots pages{};
  ShellHooks hooks{};
  // Ends the process (consent refused); the consent window's default when empty.
  std::function<void(int code)> exitApp{};
};

// The root page "/": the consent gate in front of the desktop shell, the
// one-time start of the plug-in services, the offline tip and the desktop
// menu. The QML shell only binds to it. UI thread only.
class ShellController : public QObject, public EngineProvided<ShellController> {
  Q_OBJECT
  Q_PROPERTY(bool inputEnabled READ inputEnabled NOTIFY stateChanged)
  Q_PROPERTY(bool consentVisible READ consentVisible NOTIFY stateChanged)
  Q_PROPERTY(veyrun::AgreePolicyController* consent READ consent NOTIFY stateChanged)
  // The consent summary cut for a Flow of plain Text items.
  Q_PROPERTY(veyrun::PrivacyTokenModel* consentTokens READ consentTokens NOTIFY stateChanged)
  Q_PROPERTY(int currentPage READ currentPage NOTIFY stateChanged)
  Q_PROPERTY(QUrl homePage READ homePage CONSTANT)
  Q_PROPERTY(QUrl settingsPage READ settingsPage CONSTANT)
  Q_PROPERTY(QUrl aboutPage READ aboutPage CONSTANT)
  // The desktop controller for the pages; null until the first build, or when
  // none is registered.
  Q_PROPERTY(QObject* desktopController READ desktopController NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds offlineTipDelay{1000};
  // The desktop controller's name in the controller registry.
  static constexpr const char* desktopControllerName = "DesktopController";

  explicit ShellController(ShellDeps deps, QObject* parent = nullptr);
  ~ShellController() override;

  // Where later parts of the app put their desktop pages, before the shell is made.
  static void registerDesktopPage(DesktopMenuKey key, const QUrl& page);
  [[nodiscard]] static DesktopPageSlots registeredDesktopPages();

  [[nodiscard]] bool inputEnabled() const { return state.agreed; }
  [[nodiscard]] bool consentVisible() const { return !state.agreed && consentWindow; }
  [[nodiscard]] AgreePolicyController* consent() const { return consentWindow; }
  [[nodiscard]] PrivacyTokenModel* consentTokens() const { return consentText; }
  [[nodiscard]] int currentPage() const { return state.page; }
  [[nodiscard]] QUrl homePage() const { return deps.pages.home; }
  [[nodiscard]] QUrl settingsPage() const { return deps.pages.settings; }
  [[nodiscard]] QUrl aboutPage() const { return deps.pages.about; }
  [[nodiscard]] QObject* desktopController() const { return desktop; }

  // Opens the root route "/" when the navigator holds nothing yet.
  Q_INVOKABLE void openRoot();
  // The shell's first build, in a window `windowWidth` logical pixels wide:
  // the orientation log line, the desktop controller, then the consent window
  // or the services. Once.
  Q_INVOKABLE void onReady(double windowWidth);
  // A menu item (DesktopMenuKey as int): toggles the desktop controller's flag,
  // then switches the page; the current one leaves the page, an unknown one
  // does nothing.
  Q_INVOKABLE void selectMenu(int key);
  // A key pressed anywhere in the window: the dialog on screen takes it, else
  // the back key pops the top route while the bottom bar is shown. Nothing
  // passes the consent window.
  Q_INVOKABLE void pressKey(int key);

  [[nodiscard]] bool isPluginStarted() const { return state.pluginStarted; }

 Q_SIGNALS:
  void stateChanged();

 private:
  struct State {
    bool ready = false;
    bool agreed = false;
    bool pluginStarted = false;
    bool netTipChecked = false;
    int page = 0;
    bool operator==(const State&) const = default;
  };

  void setState(State next);
  void agreed();
  void initPlugin();
  void scheduleOfflineTip();
  void checkOffline();
  void initPortrait(double windowWidth);
  void provideDesktopController();
  QCoro::Task<> startCrashReporter();
  QCoro::Task<> queryLocation();

  ShellDeps deps;
  QPointer<AgreePolicyController> consentWindow;
  QPointer<PrivacyTokenModel> consentText;
  QPointer<QObject> desktop;
  std::optional<TimerSource::Handle> tipTimer;
  State state;
};

}  // namespace veyrun
