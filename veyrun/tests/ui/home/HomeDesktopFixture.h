#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "support/ManualTimerSource.h"
#include "ui/home/AppWindowOnTop.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/PreviewSubscriber.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/Snackbar.h"
#include "ui/home/TestWallClock.h"

namespace veyrun::test {

// Keeps every snackbar as "title|message".
class RecordingSnackbar final : public Snackbar {
 public:
  void showSnackbar(const QString& title, const QString& message) override {
    shown.append(title + '|' + message);
  }
  QStringList shown;
};

// Keeps every on-top request; onChange, when set, sees each as it comes.
class RecordingOnTop final : public AppWindowOnTop {
 public:
  void setStaysOnTop(bool onTop) override {
    calls.append(onTop);
    if (onChange) onChange(onTop);
  }
  QList<bool> calls;
  std::function<void(bool)> onChange;
};

// For the roads that subscribe nothing: a subscription fails.
class NoSubscriber final : public PreviewSubscriber {
 public:
  void init() override {}
  QCoro::Task<Result<void, PreviewSubscribeError>> subscribe(QString, QString) override;
  void unsubscribe() override {}
};

// The relay's deployment file for a broker at brokerUrl: loopback servers and quick reconnects.
[[nodiscard]] QByteArray relayDeployment(const QString& brokerUrl);

// The viewer binding on the library at libraryPath, its window and the desktop console's
// collaborators, all in a temporary folder. The console itself belongs to the test, declared
// after its subscriber, so it goes before what it refers to.
class HomeDesktopFixture : public ::testing::Test {
 protected:
  explicit HomeDesktopFixture(const QString& libraryPath);

  // The console's collaborators with these settings; a test sets the remaining fields.
  [[nodiscard]] HomeDesktopDeps homeDeps(PreviewSubscriber& subscriber, PreviewSettings settings);
  // The console on deps, through onInit and onReady.
  [[nodiscard]] static std::unique_ptr<HomeDesktopController> startedHome(HomeDesktopDeps deps);
  void writeFile(const QString& name, const QByteArray& bytes);

  QTemporaryDir dir;
  Preferences preferences;
  CloudEnginManager engine;
  RecordingOnTop onTop;
  PreviewWindow window;
  RecordingSnackbar snackbar;
  ManualTimerSource timers;
  TestWallClock clock;
};

}  // namespace veyrun::test
