#pragma once

#include <functional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "model/project/Project.h"
#include "ui/projectList/ProjectScreenDeps.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// Called when an operation has changed the records; the caller refreshes its list.
using ProjectCompletion = std::function<void()>;

// The delete dialog: the question, the optional "also from the scanner" box and its buttons.
class DeleteProjectDialog : public QObject {
  Q_OBJECT
  // DeleteProjectDialog.qml is the dialog's own QML type.
  QML_NAMED_ELEMENT(DeleteProjectDialogModel)
  QML_UNCREATABLE("opened by ProjectOperations")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(bool hasCheckBox READ hasCheckBox CONSTANT)
  Q_PROPERTY(QString checkText READ checkText CONSTANT)
  Q_PROPERTY(bool fromScanner READ fromScanner NOTIFY stateChanged)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

 public:
  DeleteProjectDialog(QString text, std::optional<QString> modelName,
                      std::function<void(bool fromScanner)> onConfirm, QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString text() const { return question; }
  [[nodiscard]] bool hasCheckBox() const { return modelName.has_value(); }
  [[nodiscard]] QString checkText() const;
  [[nodiscard]] bool fromScanner() const { return state.fromScanner; }
  [[nodiscard]] QString cancelText() const;
  [[nodiscard]] QString confirmText() const;

  Q_INVOKABLE void toggleFromScanner();
  Q_INVOKABLE void confirm();
  // Cancel, a tap outside or the back key.
  Q_INVOKABLE void cancel() { emit closeRequested(); }

 signals:
  void stateChanged();
  void closeRequested();

 private:
  struct State {
    bool fromScanner = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  QString question;
  std::optional<QString> modelName;
  std::function<void(bool)> onConfirm;
  State state;
};

// The rename dialog: one name field of at most 100 characters, checked as the operator types.
class RenameProjectDialog : public QObject {
  Q_OBJECT
  // RenameProjectDialog.qml is the dialog's own QML type.
  QML_NAMED_ELEMENT(RenameProjectDialogModel)
  QML_UNCREATABLE("opened by ProjectOperations")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString label READ label CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

 public:
  static constexpr int nameLimit = 100;

  RenameProjectDialog(QString name, std::function<void(QString)> onConfirm,
                      QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString label() const;
  [[nodiscard]] QString name() const { return state.name; }
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] int maxLength() const { return nameLimit; }
  [[nodiscard]] QString cancelText() const;
  [[nodiscard]] QString confirmText() const;

  Q_INVOKABLE void setName(const QString& name);
  // Refused while the name is empty or blank; otherwise the dialog closes and the rename runs.
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void cancel() { emit closeRequested(); }

 signals:
  void stateChanged();
  void closeRequested();

 private:
  struct State {
    QString name;
    // The empty-name error shows only once the operator typed or confirmed.
    bool edited = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
  std::function<void(QString)> onConfirm;
};

// Renames and deletes projects for the project list and the search page: the scanner's folder
// first, then the record, then the cloud operation. The dialog on screen is one of the two
// properties. UI thread only.
class ProjectOperations : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its screen")
  Q_PROPERTY(veyrun::DeleteProjectDialog* deleteDialog READ deleteDialog NOTIFY stateChanged)
  Q_PROPERTY(veyrun::RenameProjectDialog* renameDialog READ renameDialog NOTIFY stateChanged)

 public:
  explicit ProjectOperations(ProjectScreenDeps deps, QObject* parent = nullptr);
  ~ProjectOperations() override;

  // The current scanner's storage is ready; otherwise the toast, and false.
  [[nodiscard]] OwnedTask<bool> checkSdCard();
  // The name of the first record with that id (of any account), else its short id; "" when
  // no record has it.
  [[nodiscard]] QString getProjectName(const QString& projectId) const;

  // Opens the delete dialog for the ids; the completion runs once the records are deleted.
  [[nodiscard]] OwnedTask<> deleteProject(QStringList projectIds, ProjectCompletion completion);
  // Opens the rename dialog for the record; the completion runs once the record is renamed.
  [[nodiscard]] OwnedTask<> editProject(Project summary, ProjectCompletion completion);

  [[nodiscard]] DeleteProjectDialog* deleteDialog() const { return state.deleting; }
  [[nodiscard]] RenameProjectDialog* renameDialog() const { return state.renaming; }

 signals:
  void stateChanged();

 private:
  // The open dialogs; this object owns them.
  struct State {
    QPointer<DeleteProjectDialog> deleting;
    QPointer<RenameProjectDialog> renaming;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] std::vector<Project> accountRecords(const QStringList& projectIds) const;
  [[nodiscard]] OwnedTask<> confirmDelete(QStringList projectIds, bool fromScanner,
                                          ProjectCompletion completion);
  // Marks the records deleted and queues their cloud deletions.
  [[nodiscard]] OwnedTask<> deleteFromPhone(std::vector<Project> records,
                                            ProjectCompletion completion);
  void rename(const QString& projectId, const QString& typed, ProjectCompletion completion);
  void closeDelete();
  void closeRename();
  void prepareDownloader() const;

  ProjectScreenDeps deps;
  State state;
};

}  // namespace veyrun
