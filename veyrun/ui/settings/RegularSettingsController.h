#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/SlamDeviceType.h"
#include "utils/OwnedTask.h"
#include "widgets/HeaderController.h"
#include "widgets/dialog/TimerSource.h"

// The page controllers the properties hand to QML.
Q_MOC_INCLUDE("ui/settings/PointCloudSettingsController.h")
Q_MOC_INCLUDE("ui/settings/camera/CameraSettingsController.h")
Q_MOC_INCLUDE("ui/settings/camera/SorvikCameraController.h")

namespace veyrun {

class CameraSettingsController;
class CloudEnginManager;
class ControllerRegistry;
class FirmwareTools;
class Navigator;
class OvDialog;
class PellarCameraController;
class PointCloudSettingsController;
class Preferences;
class SlamDeviceStore;
class SorvikCameraController;
class ToastService;

struct RegularSettingsDeps {
  ControllerRegistry& controllers;
  OvDialog& dialogs;
  // The toasts and the loading overlay.
  ToastService& toasts;
  TimerSource& timers;
  Navigator& navigator;
  // Where the rename is stored.
  SlamDeviceStore& store;
  // Whether the computer's Wi-Fi, as last read, is a pellar's access point.
  std::function<bool()> isPellarWifi;
  // The firmware repository's releases; null while there is none.
  std::function<const FirmwareTools*()> firmware;
  // The viewer binding the point-cloud page sets; null while there is none.
  std::function<CloudEnginManager*()> viewer;
  Preferences& preferences;
  // Milliseconds since the epoch, for the point-cloud page's taps.
  std::function<qint64()> nowMs;
};

// The general settings of one scanner: its entries by model, the rename, the format flow, the
// camera flow and the pages it opens over itself (Wi-Fi, country code, point cloud and either
// camera page). While it lives, the camera controller of the scanner's generation is in the
// controller registry; it goes with this object. UI thread only; timers and tasks it started do
// nothing once it is gone.
class RegularSettingsController final : public veyrun::HeaderController, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by SettingsPages for its page")
  Q_PROPERTY(QString nameText READ nameText NOTIFY stateChanged)
  Q_PROPERTY(bool showPellarCamera READ showPellarCamera NOTIFY stateChanged)
  Q_PROPERTY(bool showRtk READ showRtk CONSTANT)
  Q_PROPERTY(bool showGen2Camera READ showGen2Camera CONSTANT)
  Q_PROPERTY(bool showWifi READ showWifi CONSTANT)
  Q_PROPERTY(bool showCountryCode READ showCountryCode CONSTANT)
  Q_PROPERTY(bool showFormat READ showFormat CONSTANT)
  Q_PROPERTY(bool showFirmware READ showFirmware NOTIFY stateChanged)
  Q_PROPERTY(QString cameraValueText READ cameraValueText NOTIFY stateChanged)
  Q_PROPERTY(bool showUpdateDot READ showUpdateDot NOTIFY stateChanged)
  Q_PROPERTY(QString subPage READ subPage NOTIFY stateChanged)
  Q_PROPERTY(veyrun::CameraSettingsController* cameraPage READ cameraPage NOTIFY stateChanged)
  Q_PROPERTY(
      veyrun::SorvikCameraController* sorvikCamera READ sorvikCameraObject NOTIFY stateChanged)
  Q_PROPERTY(
      veyrun::PointCloudSettingsController* pointCloudPage READ pointCloudPage NOTIFY stateChanged)
  Q_PROPERTY(bool renameOpen READ renameOpen NOTIFY stateChanged)
  Q_PROPERTY(QString renameStart READ renameStart NOTIFY stateChanged)
  Q_PROPERTY(QString renameError READ renameError NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds leadWifiDelay{300};
  static constexpr std::chrono::milliseconds versionRetry{3000};
  static constexpr std::chrono::milliseconds storageRetry{3000};
  // The first storage read and up to this many more.
  static constexpr int storageRetries = 5;
  // Megabytes of used space below which a format counts as done.
  static constexpr qint64 formattedBelow = 10;
  static constexpr int shortestName = 2;
  static constexpr int longestName = 20;

  enum class Entry {
    name,
    pellarCamera,
    rtk,
    gen2Camera,
    wifi,
    countryCode,
    format,
    pointCloud,
    firmware
  };
  // The entries of a scanner, top to bottom.
  [[nodiscard]] static std::vector<Entry> entriesFor(SlamDeviceType model, bool onPellarWifi,
                                                     bool connected);
  [[nodiscard]] static QString entryKey(Entry entry);
  // The rename field's message for a text, empty for a name that may be stored; lengths in
  // UTF-16 code units.
  [[nodiscard]] static QString nameError(const QString& name);

  RegularSettingsController(RegularSettingsDeps deps, SlamDevice& device, bool shouldLeadWifi,
                            QObject* parent = nullptr);
  // Takes the camera controller it registered out of the registry.
  ~RegularSettingsController() override;

  // Version read, the Wi-Fi lead, the camera controller's registration and the first reads.
  void onInit();

  [[nodiscard]] QStringList entryKeys() const;
  [[nodiscard]] QString nameText() const;
  [[nodiscard]] bool showPellarCamera() const;
  [[nodiscard]] bool showRtk() const;
  [[nodiscard]] bool showGen2Camera() const;
  [[nodiscard]] bool showWifi() const;
  [[nodiscard]] bool showCountryCode() const;
  [[nodiscard]] bool showFormat() const;
  [[nodiscard]] bool showFirmware() const;
  [[nodiscard]] QString cameraValueText() const;
  [[nodiscard]] bool showUpdateDot() const;
  [[nodiscard]] QString subPage() const;
  [[nodiscard]] CameraSettingsController* cameraPage() const;
  [[nodiscard]] SorvikCameraController* sorvikCameraObject() const;
  [[nodiscard]] PointCloudSettingsController* pointCloudPage() const;
  [[nodiscard]] bool renameOpen() const { return state.rename.open; }
  [[nodiscard]] QString renameStart() const { return state.rename.start; }
  [[nodiscard]] QString renameError() const { return state.rename.error; }
  [[nodiscard]] SlamDeviceType model() const { return deviceModel; }

  Q_INVOKABLE void pressName();
  // The field's text as the user types: its message follows it.
  Q_INVOKABLE void editRename(const QString& name);
  Q_INVOKABLE void confirmRename(const QString& name);
  Q_INVOKABLE void cancelRename();
  Q_INVOKABLE void pressCamera();
  Q_INVOKABLE void pressRtk();
  Q_INVOKABLE void pressWifi();
  Q_INVOKABLE void pressCountryCode();
  Q_INVOKABLE void pressFormat();
  Q_INVOKABLE void pressPointCloud();
  Q_INVOKABLE void pressFirmware();
  // The back arrow of a page opened over this one: closes it.
  void back() override;

  [[nodiscard]] OwnedTask<> pressSetCameraParams();
  [[nodiscard]] OwnedTask<> formatSsd();
  [[nodiscard]] OwnedTask<> storeName(QString name);

 signals:
  void stateChanged();

 private:
  enum class SubPage { none, wifi, countryCode, pointCloud, pellarCamera, sorvikCamera };
  struct Rename {
    bool open = false;
    QString start;
    QString error;
    bool operator==(const Rename&) const = default;
  };
  struct State {
    SubPage page = SubPage::none;
    // The page objects of the shown sub-page, children of this object.
    CameraSettingsController* pellarPage = nullptr;
    PointCloudSettingsController* pointCloud = nullptr;
    Rename rename;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The scanner, its camera controller or the stored name changed: the rows that read them
  // read again.
  void sourcesChanged();

  [[nodiscard]] OwnedTask<> getDeviceVersion();
  void getConfigs();
  [[nodiscard]] OwnedTask<> getOptionalSettings();
  void registerCamera();
  void openSubPage(SubPage page);
  // The format's verification: at most six storage reads, 3 s apart; true once the used
  // space is below 10 MB.
  [[nodiscard]] OwnedTask<bool> fetchSsdStateWithRetry();
  [[nodiscard]] OwnedTask<> sleep(std::chrono::milliseconds delay);
  [[nodiscard]] PellarCameraController* pellarCam() const;
  [[nodiscard]] SorvikCameraController* sorvikCam() const;
  [[nodiscard]] bool isGen2() const;
  [[nodiscard]] bool has(Entry entry) const;

  RegularSettingsDeps deps;
  QPointer<SlamDevice> device;
  SlamDeviceType deviceModel;
  bool shouldLeadWifi;
  std::optional<QString> registeredCamera;
  State state;
  std::set<TimerSource::Handle> pending;
};

}  // namespace veyrun
