/*
 * Drives the diagnostics entry page: navigation entries, a wipe of the preferences and an editor
 * for three lists of Wi-Fi name prefixes. The lists belong to deps.prefixes; state holds only a
 * copy for QML. An edit therefore changes the stored list, saves it, brings the repository's
 * current scanner into line with the joined Wi-Fi, and last copies the lists back into state.
 * Adding and deleting both begin with a dialog, and the edit runs from its confirm handler.
 */
#include "ui/debug/DebugPageController.h"

#include <memory>

#include <QDebug>
#include <QPointer>
#include <QUrl>

#include "app/Preferences.h"
#include "route/Navigator.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/models/SlamWifi.h"
#include "ui/bluetooth/SlamBtDebugPages.h"
#include "ui/debug/DiagnosticsSettings.h"
#include "ui/debug/PrefixForm.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

// The match is exact and case-sensitive; for another name both callers return before a dialog is
// queued.
std::optional<SlamDeviceType> prefixModel(const QString& name) {
  if (name == QLatin1String("sorvik")) return SlamDeviceType::sorvik;
  if (name == QLatin1String("pellar")) return SlamDeviceType::pellar;
  if (name == QLatin1String("quillon")) return SlamDeviceType::quillon;
  return std::nullopt;
}

// The suffix is for display only: a stored "abc" is shown as "abc_xxx", and the stored list keeps
// "abc".
QStringList withSuffix(const QStringList& prefixes) {
  QStringList rows;
  for (const QString& prefix : prefixes) rows << prefix + QStringLiteral("_xxx");
  return rows;
}

}  // namespace

DebugPageController::DebugPageController(DebugPageDeps deps, QObject* parent)
    : QObject(parent), deps(deps) {
  // Set directly instead of through setState, since nothing can be connected to stateChanged
  // during construction.
  state = withStoredLists();
}

QStringList DebugPageController::sorvikRows() const {
  return withSuffix(state.sorvik);
}

QStringList DebugPageController::pellarRows() const {
  return withSuffix(state.pellar);
}

QStringList DebugPageController::quillonRows() const {
  return withSuffix(state.quillon);
}

// An equal state emits nothing, so refreshing unchanged lists does not make QML rebuild its rows.
void DebugPageController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

// Starts from the present state, so a refresh of the lists leaves prefixDialogShown as it was.
DebugPageController::State DebugPageController::withStoredLists() const {
  State next = state;
  next.sorvik = deps.prefixes.sorvik();
  next.pellar = deps.prefixes.pellar();
  next.quillon = deps.prefixes.quillon();
  return next;
}

void DebugPageController::updateSlamWifiPrefix() {
  qDebug().noquote() << "sorvik wifi prefixes:" << deps.prefixes.sorvik().join(u',');
  State next = state;
  next.prefixDialogShown = true;
  setState(std::move(next));
}

void DebugPageController::closePrefixDialog() {
  State next = state;
  next.prefixDialogShown = false;
  setState(std::move(next));
}

void DebugPageController::openSlamDebug() {
  deps.navigator.pushPage({QUrl(QString::fromLatin1(slamDebugPage)), {}});
}

void DebugPageController::openTcpCloud() {
  deps.navigator.pushNamed(QStringLiteral("/slamTcpCloud"));
}

void DebugPageController::openSlamBtDebug() {
  deps.navigator.pushPage({QUrl(QString::fromLatin1(SlamBtDebugPages::pageUrl)), {}});
}

void DebugPageController::openKavoDebug() {
  deps.navigator.pushNamed(QStringLiteral("/bluetooth"));
}

void DebugPageController::clearCache() {
  deps.preferences.clear();
  static_cast<void>(deps.preferences.sync());
}

void DebugPageController::addDeviceType(const QString& model) {
  const auto type = prefixModel(model);
  if (!type) return;
  // The form lives as long as this page; the queue may show the dialog after the page went.
  auto* form = new PrefixForm(deps.prefixes, this);
  const QPointer<PrefixForm> field(form);
  BaseDialogOptions options;
  options.contentPath = QString::fromLatin1(addContentPath);
  options.contentModel = form;
  // The dialog closes whether or not the page is still there; only the prefix is the page's.
  const QPointer<DebugPageController> self(this);
  // Runs from the dialog, maybe after the page is gone, so both guarded pointers are tested before
  // either is used. A text that fails check() leaves the dialog open for another try.
  options.onConfirm = [self, field, type = *type](BaseDialog& dialog) {
    if (!self || !field) {
      dialog.close();
      return;
    }
    if (!field->check()) return;
    dialog.close();
    self->addPrefix(type, field->text());
    field->clear();
  };
  // The form goes through deleteLater, because the closing dialog's content may still be bound to
  // it until control is back in the event loop.
  options.onCancel = [field](BaseDialog& dialog) {
    dialog.close();
    if (field) field->deleteLater();
  };
  static_cast<void>(deps.dialogs.showBaseDialog(DialogType::gcpConfirmDialog, std::move(options)));
}

void DebugPageController::deleteDeviceType(const QString& model, int row) {
  const auto type = prefixModel(model);
  if (!type) return;
  const QStringList list = listOf(*type);
  if (row < 0 || row >= list.size()) return;
  // The prefix itself is captured, not the row: by the time the dialog is confirmed the list may
  // have changed and the row may mean another entry.
  const QString prefix = list.at(row);
  SimpleDialogOptions options;
  options.title = QStringLiteral("删除设备");
  options.content = deleteText(*type, prefix);
  options.showCancel = true;
  options.onConfirm =
      bound([this, type = *type, prefix](BaseDialog&) { removePrefix(type, prefix); });
  static_cast<void>(
      deps.dialogs.showSimpleDialog(DialogType::gcpConfirmDialog, std::move(options)));
}

QString DebugPageController::deleteText(SlamDeviceType type, const QString& prefix) {
  return QStringLiteral("确认删除") + slamDeviceTypeText(type) + QStringLiteral(" wifi： ") +
         prefix + QStringLiteral("_xxx ？");
}

void DebugPageController::addPrefix(SlamDeviceType type, const QString& text) {
  QStringList list = listOf(type);
  list << text.toLower();
  setList(type, std::move(list));
  save();
  const std::optional<QString>& joined = deps.connection.currentWifi();
  // isSlam() has to run after setList() so that it sees the new prefix. A scanner that is already
  // current is kept, even if the joined name matches.
  if (joined && deps.prefixes.isSlam(*joined) && !deps.repository.currentDevice()) {
    BaseSlamDevice record;
    record.ssid = *joined;
    record.name = *joined;
    record.password = scannerApPasswordPreference.read(deps.preferences);
    record.sn = QString();
    deps.repository.setCurrentDevice(deps.repository.createController(record));
  }
  setState(withStoredLists());
}

void DebugPageController::removePrefix(SlamDeviceType type, const QString& prefix) {
  QStringList list = listOf(type);
  // Takes out every equal entry, so a prefix that was added twice goes with one delete.
  list.removeAll(prefix);
  setList(type, std::move(list));
  save();
  const std::optional<QString>& joined = deps.connection.currentWifi();
  // The scanner stays current while another remaining prefix still matches the joined name, and
  // also when no Wi-Fi is joined.
  if (joined && !deps.prefixes.isSlam(*joined)) deps.repository.setCurrentDevice(nullptr);
  setState(withStoredLists());
}

QStringList DebugPageController::listOf(SlamDeviceType type) const {
  switch (type) {
    case SlamDeviceType::pellar:
      return deps.prefixes.pellar();
    case SlamDeviceType::sorvik:
      return deps.prefixes.sorvik();
    case SlamDeviceType::quillon:
      return deps.prefixes.quillon();
    default:
      return {};
  }
}

// setLists() takes all three lists at once, so the two others are read and passed back unchanged.
// The arguments share one type: a swap of pellar and sorvik would compile and store each under the
// wrong model.
void DebugPageController::setList(SlamDeviceType type, QStringList list) {
  QStringList pellar = deps.prefixes.pellar();
  QStringList sorvik = deps.prefixes.sorvik();
  QStringList quillon = deps.prefixes.quillon();
  if (type == SlamDeviceType::pellar) pellar = std::move(list);
  if (type == SlamDeviceType::sorvik) sorvik = std::move(list);
  if (type == SlamDeviceType::quillon) quillon = std::move(list);
  deps.prefixes.setLists(std::move(pellar), std::move(sorvik), std::move(quillon));
}

void DebugPageController::save() {
  // A failed save is not reported; the lists in memory hold for the run.
  static_cast<void>(deps.prefixes.saveToLocal(deps.preferences));
}

}  // namespace veyrun
