#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/webdav/DClient.h"
#include "slam/service/WebDavHelper.h"
#include "slam/src/gcp/CrsDatabase.h"
#include "slam/src/gcp/GcpData.h"
#include "slam/src/gcp/ProjText.h"
#include "utils/AsyncMutex.h"
#include "utils/Result.h"

namespace veyrun {

enum class GcpErrorCode {
  notLoaded,     // no project's file was read yet
  unreadable,    // the project's file could not be read, so it is not overwritten
  invalidPoint,  // a coordinate that is NaN or infinite
  writeFailed,   // the file service refused or did not answer the write
};
template <class T>
using GcpResult = Result<T, GcpErrorCode>;

// What the last load of the control-point file met.
enum class GcpLoadState {
  none,        // nothing loaded yet
  loaded,      // the file was read
  missing,     // the project has no file yet (404): empty data, saving allowed
  unreadable,  // no connection, a server error, or bytes that do not parse: empty data, and
               // that project's file is not written until a load succeeds
};

// The changes of one `updateData`; absent members stay as they are.
struct GcpUpdate {
  std::optional<QString> coordinateType{};
  std::optional<GcpPoint> point{};
  std::optional<ProjText> projection{};
};

// The control points of the running project on one scanner, kept in its "oriented_gcp.txt"
// over the scanner's file service, and the search of the reference-system database. Writes
// go out one at a time, each with the newest data. UI thread only.
class GroundControlPointHelper {
 public:
  // A client for "http://" + ip + ":" + the file-service port, default account; sends nothing.
  explicit GroundControlPointHelper(const QString& ip, WebDavSettings settings = {});

  // Reads the project's file into `data` and returns it; any failure gives the empty data,
  // and `loadState` says which outcome it was.
  [[nodiscard]] QCoro::Task<GcpData> loadGcpData(QString projectPath);
  // Writes `data` as the project's whole file once the write before it has finished. Refused
  // while that project's last load was unreadable.
  [[nodiscard]] QCoro::Task<GcpResult<void>> saveGcpData(QString projectPath);
  // Applies the given changes and, when a project is known and something was given, saves.
  // After an unreadable load it first loads again and fails when that fails too.
  [[nodiscard]] QCoro::Task<GcpResult<void>> updateData(GcpUpdate update);

  [[nodiscard]] const GcpData& data() const { return current; }
  [[nodiscard]] GcpLoadState loadState() const { return state; }
  [[nodiscard]] const std::optional<QString>& projectPath() const { return project; }

  // One parameter per record point, in order, with the coordinates of the point of the same
  // index; absent coordinates where there is none. Fails before any load.
  [[nodiscard]] GcpResult<std::vector<GcpParameter>> toGcpParameters(
      const std::vector<SlamRecordPoint>& recordPoints) const;

  // Opens the reference-system database for the rest of the run; a failure is logged and
  // leaves none, so searches give the empty list.
  [[nodiscard]] static QCoro::Task<> initGcpDb(QString path);
  // Projected, respectively geographic 2D, systems whose name contains `search`, ignoring
  // case and blanks; the empty list without a database.
  [[nodiscard]] static QCoro::Task<CrsResult<std::vector<ProjText>>> getProjCRS(QString search);
  [[nodiscard]] static QCoro::Task<CrsResult<std::vector<ProjText>>> getGeoCRS(QString search);

 private:
  [[nodiscard]] static QString filePathIn(const QString& projectPath);
  [[nodiscard]] static CrsResult<std::vector<ProjText>> searchOf(const char* crsType,
                                                                 const QString& search);

  std::unique_ptr<DClient> client;
  GcpData current;
  std::optional<QString> project;
  GcpLoadState state = GcpLoadState::none;
  // The project whose last load was unreadable; its file must not be overwritten.
  std::optional<QString> blockedProject;
  AsyncMutex writing;
};

}  // namespace veyrun
