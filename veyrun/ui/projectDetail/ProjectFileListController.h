#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "model/project/FileListResult.h"
#include "model/project/Project.h"
#include "ui/projectDetail/ProjectFileTiles.h"
#include "utils/CancelToken.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class ConnectionController;
class ObjectStore;
class ToastService;

struct ProjectFileListDeps {
  ConnectionController& connection;
  ToastService& toasts;
  // The store of the moment; none while it is not open.
  std::function<std::shared_ptr<ObjectStore>()> store;
  // How long the indicator turns for a tree that is already known.
  std::chrono::milliseconds shownTreeIndication{2000};
};

// The file section of a project's detail page: the total size, the number of files and the
// tree of the record, fetched from the device cloud (and stored into the record) when the
// record has none. Made with its view and released with it. UI thread only.
class ProjectFileListController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by ProjectPages")
  Q_PROPERTY(QString sizeText READ sizeText NOTIFY stateChanged)
  Q_PROPERTY(QString fileNumText READ fileNumText NOTIFY stateChanged)
  Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY stateChanged)
  Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY stateChanged)
  Q_PROPERTY(veyrun::ProjectFileTiles* tiles READ tiles CONSTANT)

 public:
  ProjectFileListController(Project project, ProjectFileListDeps deps, QObject* parent = nullptr);
  ~ProjectFileListController() override;

  [[nodiscard]] const Project& project() const { return record; }
  [[nodiscard]] const FileListResult& fileListResult() const { return state.result; }
  // formatBytes at 2 decimals.
  [[nodiscard]] QString sizeText() const;
  [[nodiscard]] QString fileNumText() const { return QString::number(state.result.fileNum); }
  [[nodiscard]] bool hasFiles() const { return !state.result.fileList.isEmpty(); }
  [[nodiscard]] bool isRefreshing() const { return state.refreshing; }
  [[nodiscard]] ProjectFileTiles* tiles() { return &tileModel; }

  // Runs the refresh action once.
  void onInit();
  // The refresh button: a known tree only turns the indicator for a moment; otherwise the
  // first press fetches the tree and a second one, while that runs, cancels it ("User cancel").
  Q_INVOKABLE void getProjectFileList();
  // Fetches the record's tree from the cloud and stores it; a cancelled answer is dropped.
  [[nodiscard]] OwnedTask<> toRefresh();
  void toCancelRefresh();

 signals:
  void stateChanged();

 private:
  struct State {
    FileListResult result;
    bool refreshing = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] OwnedTask<> refreshOnce();
  void updateFileListResult(const QJsonArray& list);
  void setRefreshing(bool next);
  // Stores the fetched tree into the record; false when the answer holds none that reads.
  [[nodiscard]] bool storeTree(const QVariant& body);

  Project record;
  ProjectFileListDeps deps;
  State state;
  int refreshRun = 0;  // which press a finishing fetch belongs to
  std::optional<CancelToken> cancelToken;
  ProjectFileTiles tileModel;
  QTimer indicatorTimer;
};

}  // namespace veyrun
