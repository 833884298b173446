/*
 * Supplies the world that tests of the coordinate-system editor run against: repositories and
 * preferences working in temporary folders, and a location controller fed by a scripted platform.
 * A test sets the platform's service, permission and longitude before it asks for a position, and
 * afterwards reads back how often and with which time limit it was asked. Projects come out of the
 * real builder, and a fixture is then written over their system file. Messages meant for the user
 * collect in a list instead of being displayed.
 */
#pragma once

#include <map>
#include <optional>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "app/Preferences.h"
#include "generated/l10n/S.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/coord/system/CoordSystemBloc.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/location/LocationController.h"
#include "utils/location/LocationPlatform.h"

namespace kavo::test {

// A location layer the test steers: service, permission and the fix it answers at once
// (none: the time limit passed).
class FakeLocation final : public veyrun::LocationPlatform {
 public:
  bool enabled = true;
  veyrun::LocationPermission access = veyrun::LocationPermission::granted;
  std::optional<double> longitude;
  int requests = 0;
  std::optional<std::chrono::milliseconds> lastLimit;

  QCoro::Task<veyrun::LocationPermission> permission() override { co_return access; }
  QCoro::Task<bool> serviceEnabled() override { co_return enabled; }
  QCoro::Task<veyrun::Result<veyrun::LocationPosition, veyrun::LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds> timeLimit) override {
    // Counted before the longitude is looked at, so a request that ends in a timeout is recorded
    // too.
    ++requests;
    lastLimit = timeLimit;
    if (!longitude) {
      co_return veyrun::failure(veyrun::LocationError::TimedOut,
                                QStringLiteral("no position within the time limit"));
    }
    veyrun::LocationPosition position;
    // The latitude is fixed; a test moves the position by longitude alone.
    position.latitude = 39.9;
    position.longitude = *longitude;
    co_return position;
  }
  void openAppSettings() override {}
  veyrun::Subscription watchServiceStatus(
      std::function<void(veyrun::LocationServiceStatus)>) override {
    return {};
  }
};

inline QByteArray fixtureBytes(const QString& name) {
  QFile file(QString::fromUtf8(VEYRUN_COORD_SYSTEM_FIXTURES) + '/' + name);
  // A fixture that cannot be opened gives empty bytes and no failure, so a misspelt name shows up
  // as an empty system file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The module's store in a temporary folder, the real repositories and project builder, the
// app's location controller over a fake platform and the toasts shown.
struct CoordSystemWorld {
  // English texts, the app's shared keys ("Save", "On", "Custom") included.
  CoordSystemWorld() {
    // The static makes the catalogues load once per process, however many worlds are built. The
    // load is awaited here, so texts are ready when the constructor returns.
    static const bool loaded = [] {
      const auto english = veyrun::l10n::LocaleId::fromCodes("en");
      veyrun::test::await(veyrun::l10n::S::load(english));
      veyrun::test::await(l10n::S::load(english));
      return true;
    }();
    (void)loaded;
  }

  CoordSystemDeps deps() {
    return CoordSystemDeps{.projects = projects,
                           .systems = systems,
                           .location = location,
                           .locationPlatform = platform,
                           .toast = [this](const QString& text) { toasts << text; }};
  }

  // A stored project whose ".cs" file holds the bytes of a fixture.
  RtkProject projectWithFixture(const QString& fixture, const QString& name = {}) {
    // An empty name leaves the builder's own name in place.
    if (!name.isEmpty()) projects.projectBuilder().setName(name);
    auto made = projects.projectBuilder().create(CoordinateSystemConfig::defaultConfig());
    if (!made || !made->coordinateSystem) return {};
    QFile file(made->coordinateSystem->path);
    // Truncate drops the default system's content, so a shorter fixture leaves no old tail behind
    // it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(fixtureBytes(fixture));
    return *made;
  }

  [[nodiscard]] QString projectRoot() const {
    return folders.path("support") + QStringLiteral("/kavo/project");
  }
  [[nodiscard]] QStringList projectFolders() const {
    return QDir(projectRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }

  // Members are built in this order and destroyed in reverse. The folders come first because the
  // preferences take their path from them, and the location controller follows the platform and
  // preferences it is given.
  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  ProjectRepository projects{secrets};
  CoordinateSystemRepository systems{secrets};
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  FakeLocation platform;
  veyrun::LocationController location{platform, preferences, {}};
  QStringList toasts;
};

}  // namespace kavo::test
