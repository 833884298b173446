#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include "slam/models/SlamDeviceType.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class ConnectionController;
class Navigator;
class OvDialog;
class Preferences;
class SlamRepository;
class SlamWifi;

struct DebugPageDeps {
  SlamWifi& prefixes;
  Preferences& preferences;
  OvDialog& dialogs;
  ConnectionController& connection;
  SlamRepository& repository;
  Navigator& navigator;
};

// The diagnostics entry page: its entries and the editor of the Wi-Fi name prefixes by which
// a scanner's access point is recognised. UI thread only; the deps outlive it.
class DebugPageController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the entry page")
  Q_PROPERTY(bool prefixDialogShown READ prefixDialogShown NOTIFY stateChanged)
  Q_PROPERTY(QStringList sorvikRows READ sorvikRows NOTIFY stateChanged)
  Q_PROPERTY(QStringList pellarRows READ pellarRows NOTIFY stateChanged)
  Q_PROPERTY(QStringList quillonRows READ quillonRows NOTIFY stateChanged)

 public:
  static constexpr const char* slamDebugPage = "qrc:/ui/debug/slam_debug/SlamDebug.qml";
  static constexpr const char* addContentPath = "../../ui/debug/PrefixInput.qml";

  explicit DebugPageController(DebugPageDeps deps, QObject* parent = nullptr);

  [[nodiscard]] bool prefixDialogShown() const { return state.prefixDialogShown; }
  // A model's prefixes, each followed by "_xxx".
  [[nodiscard]] QStringList sorvikRows() const;
  [[nodiscard]] QStringList pellarRows() const;
  [[nodiscard]] QStringList quillonRows() const;

  // The entries.
  Q_INVOKABLE void updateSlamWifiPrefix();
  Q_INVOKABLE void closePrefixDialog();
  Q_INVOKABLE void openSlamDebug();
  Q_INVOKABLE void openTcpCloud();
  Q_INVOKABLE void openSlamBtDebug();
  Q_INVOKABLE void openKavoDebug();
  // Removes every key of the preference file at once; the secure store stays.
  Q_INVOKABLE void clearCache();

  // The add and delete steps of the prefix dialog; `model` is "sorvik", "pellar" or "quillon".
  Q_INVOKABLE void addDeviceType(const QString& model);
  Q_INVOKABLE void deleteDeviceType(const QString& model, int row);

  // The confirmation text of deleting `prefix` of `type`.
  [[nodiscard]] static QString deleteText(SlamDeviceType type, const QString& prefix);
  // Appends the lower-cased prefix, saves, and makes the joined Wi-Fi's scanner current when
  // that name is a scanner's after the add and no scanner is current.
  void addPrefix(SlamDeviceType type, const QString& text);
  // Removes the prefix, saves, and clears the current scanner when the joined Wi-Fi's name is
  // no longer a scanner's.
  void removePrefix(SlamDeviceType type, const QString& prefix);

 signals:
  void stateChanged();

 private:
  // The prefix lists as last shown; the page itself is what changes them.
  struct State {
    bool prefixDialogShown = false;
    QStringList sorvik;
    QStringList pellar;
    QStringList quillon;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The state with the lists as they are stored now.
  [[nodiscard]] State withStoredLists() const;
  [[nodiscard]] QStringList listOf(SlamDeviceType type) const;
  void setList(SlamDeviceType type, QStringList list);
  void save();

  DebugPageDeps deps;
  State state;
};

}  // namespace veyrun
