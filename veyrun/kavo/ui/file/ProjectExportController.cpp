/*
 * Drives the dialogs of the export page: picking a project, picking a format and following a
 * running export. Choices go to the bloc as events, and its state changes come back as changed.
 * When the bloc reports a start, the controller opens a modal whose ExportProgress turns the
 * reports that follow into title, line, picture and button text.
 */
#include "kavo/ui/file/ProjectExportController.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/project/ProjectSelectDialog.h"

namespace kavo {

QString getExportFormatText(ExportFormat format) {
  // Read on each call, so the text follows the language in use at that moment.
  const l10n::S s = l10n::S::current();
  switch (format) {
    case ExportFormat::blh:
      return s.exportFormatBlh();
    case ExportFormat::enu:
      return s.exportFormatEnu();
    case ExportFormat::all:
      return s.exportFormatAll();
  }
  return {};
}

// The order must match the values of ExportFormat, because tap turns a row straight into a format.
QStringList ExportFormatChoice::texts() const {
  return {getExportFormatText(ExportFormat::all), getExportFormatText(ExportFormat::enu),
          getExportFormatText(ExportFormat::blh)};
}

void ExportFormatChoice::tap(int row) {
  // `blh` is the last value, so it is the upper bound: row 2 gives blh, row 3 is ignored. A format
  // added after it needs this bound and texts() changed.
  if (row < 0 || row > int(ExportFormat::blh)) return;
  chosen = ExportFormat(row);
  emit changed();
}

ExportProgress::ExportProgress(ProjectExportBloc& bloc, ModalLayer& layer, QObject* parent)
    : QObject(parent), layer(layer) {
  connect(&bloc, &ProjectExportBloc::exportState, this, &ExportProgress::take);
}

// Start and init leave the line as it was; a report without data gives an empty text after the
// prefix.
void ExportProgress::take(const ExportInfo& report) {
  last = report.state;
  const QString data = report.data.value_or(QString());
  switch (report.state) {
    case ExportState::exporting:
      line = QStringLiteral("Export:") + data;
      break;
    case ExportState::error:
      line = QStringLiteral("Error:") + data;
      break;
    case ExportState::end:
      // The archive's real full path: this platform has no "On My iPhone" place.
      line = data;
      break;
    case ExportState::start:
    case ExportState::init:
      break;
  }
  emit changed();
}

QString ExportProgress::title() const {
  const l10n::S s = l10n::S::current();
  if (last == ExportState::error) return s.exportError();
  if (last == ExportState::end) return s.exportSuccess();
  return s.exporting();
}

// An error keeps the ordinary export picture; only the end changes it.
QString ExportProgress::imageSource() const {
  return last == ExportState::end ? QStringLiteral("icon_file_export_success.png")
                                  : QStringLiteral("icon_file_export.png");
}

// Empty while the export runs, as there is nothing to confirm yet.
QString ExportProgress::buttonText() const {
  const l10n::S s = l10n::S::current();
  if (last == ExportState::end) return s.exportButtonTextSuccess();
  if (last == ExportState::error) return s.exportButtonTextError();
  return {};
}

// A press before the export has finished does nothing, so the dialog stays for as long as reports
// can come.
void ExportProgress::close() {
  if (finished()) layer.close();
}

ProjectExportController::ProjectExportController(ProjectRepository& repository, ModalLayer& layer,
                                                 ProjectExportSettings settings, QObject* parent)
    : QObject(parent), repository(repository), layer(layer), bloc(repository, std::move(settings)) {
  listening = bloc.listenState([this](const ProjectExportState&) { emit changed(); });
  connect(&bloc, &ProjectExportBloc::exportState, this, [this](const ExportInfo& report) {
    // Start comes once per export, so each export opens one dialog; the later reports go to the
    // progress object.
    if (report.state != ExportState::start) return;
    // Qt does not call a connection made during an emission for that same emission, so this
    // object's first report is the one after start.
    auto* progress = new ExportProgress(bloc, this->layer);
    // Modal: neither a tap outside nor the back key closes it; its button does.
    this->layer.show(
        {.source = QUrl(QStringLiteral("../file/ExportProgressContent.qml")),
         .properties = {{QStringLiteral("progress"), QVariant::fromValue<QObject*>(progress)}},
         .barrierDismissible = false,
         .barrierColor = QColor(255, 255, 255, 0x3d),
         .blurSigma = 4,
         .enterMilliseconds = 100,
         .owner = progress});
  });
}

// Closes the bloc while the other members still exist, which also drops its exporter.
ProjectExportController::~ProjectExportController() {
  bloc.close();
}

QString ProjectExportController::projectName() const {
  return bloc.state().project ? bloc.state().project->name : QString();
}

void ProjectExportController::chooseProject() {
  // The dialog may answer after this controller is gone; the QPointer is then null and the choice
  // is dropped.
  showProjectSelectDialog(layer, repository, this,
                          [self = QPointer<ProjectExportController>(this)](const RtkProject& p) {
                            if (self) self->bloc.add(export_event::ProjectSelected{p});
                          });
}

void ProjectExportController::chooseFormat() {
  // Deleted later, not at once, because a dialog's QML may still be bound to the old choice.
  if (formatChoice) formatChoice->deleteLater();
  // Starts from the current format, so confirming without a tap changes nothing.
  formatChoice = new ExportFormatChoice(bloc.state().format, this);
  // The callback keeps its own dialog's choice, not the member, which a later call replaces.
  QPointer<ExportFormatChoice> choice = formatChoice;
  // Taps change only the choice object; the bloc learns the format on confirm, so dismissing the
  // dialog keeps the old one.
  showMessageDialog(
      layer, l10n::S::current().exportFormat(),
      [this, choice] {
        layer.close();
        if (choice) bloc.add(export_event::FormatSelected{choice->choice()});
      },
      MessageDialog::Options{
          .barrierDismissible = true,
          .contentSource = QUrl(QStringLiteral("../file/ExportFormatSelectContent.qml")),
          .contentProperties = {{QStringLiteral("select"),
                                 QVariant::fromValue<QObject*>(choice.data())}},
          .onCancel = {}});
}

}  // namespace kavo
