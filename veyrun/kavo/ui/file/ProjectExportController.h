#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "kavo/ui/file/ProjectExportBloc.h"
#include "utils/Observable.h"

namespace kavo {

class ModalLayer;

// The display text of a format ("BLH + ENU", "ENU", "BLH").
[[nodiscard]] QString getExportFormatText(ExportFormat format);

// The format dialog's list (`ExportFormatSelectConnect`): the three formats, the row chosen
// so far marked (at first the format in force).
class ExportFormatChoice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the export page's controller")
  Q_PROPERTY(QStringList texts READ texts CONSTANT)
  Q_PROPERTY(int selected READ selected NOTIFY changed)

 public:
  ExportFormatChoice(ExportFormat current, QObject* parent = nullptr)
      : QObject(parent), chosen(current) {}
  [[nodiscard]] QStringList texts() const;
  [[nodiscard]] int selected() const { return int(chosen); }
  [[nodiscard]] ExportFormat choice() const { return chosen; }
  Q_INVOKABLE void tap(int row);

 signals:
  void changed();

 private:
  ExportFormat chosen;
};

// The progress dialog's content (`ExportProgressContent`): title, picture, message line and
// the closing button, from the reports that follow its opening.
class ExportProgress : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the export page's controller")
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString imageSource READ imageSource NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool finished READ finished NOTIFY changed)
  Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)

 public:
  ExportProgress(ProjectExportBloc& bloc, ModalLayer& layer, QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString imageSource() const;
  [[nodiscard]] QString message() const { return line; }
  [[nodiscard]] bool finished() const {
    return last == ExportState::end || last == ExportState::error;
  }
  [[nodiscard]] QString buttonText() const;
  Q_INVOKABLE void close();

 signals:
  void changed();

 private:
  void take(const ExportInfo& report);

  ModalLayer& layer;
  std::optional<ExportState> last;
  QString line;
};

// The export page's controller: the project and format rows, their dialogs, the export
// button and the modal progress dialog opened on each `start`. Parented to its page.
class ProjectExportController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
  Q_PROPERTY(QString formatText READ formatText NOTIFY changed)
  Q_PROPERTY(bool canExport READ canExport NOTIFY changed)

 public:
  ProjectExportController(ProjectRepository& repository, ModalLayer& layer,
                          ProjectExportSettings settings, QObject* parent = nullptr);
  ~ProjectExportController() override;

  [[nodiscard]] QString projectName() const;
  [[nodiscard]] QString formatText() const { return getExportFormatText(bloc.state().format); }
  [[nodiscard]] bool canExport() const { return bloc.state().project.has_value(); }
  [[nodiscard]] ProjectExportBloc& controller() { return bloc; }

  Q_INVOKABLE void chooseProject();
  Q_INVOKABLE void chooseFormat();
  Q_INVOKABLE void startExport() { bloc.add(export_event::StartExport{}); }

 signals:
  void changed();

 private:
  ProjectRepository& repository;
  ModalLayer& layer;
  ProjectExportBloc bloc;
  veyrun::Subscription listening;
  QPointer<ExportFormatChoice> formatChoice;
};

}  // namespace kavo
