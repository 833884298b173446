#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QDateTime>
#include <QStringList>

#include "common/database/StoreWatch.h"
#include "kavo/data/Schemas.h"
#include "kavo/ui/common/StateController.h"

namespace kavo {

class ProjectRepository;

struct PointPhotoViewState {
  QStringList images;
  // -1 only while there are no images.
  int currentIndex = 0;
  [[nodiscard]] int imageCount() const { return static_cast<int>(images.size()); }
  // The gallery's title: "2/5".
  [[nodiscard]] QString title() const;
  struct Changes {
    std::optional<QStringList> images = {};
    std::optional<int> currentIndex = {};
  };
  [[nodiscard]] PointPhotoViewState copyWith(const Changes& changes) const;
  bool operator==(const PointPhotoViewState&) const = default;
};

namespace photo {
struct QueryPoint {
  QString pointId;
};
struct SavePointMaker {
  QString path;
  QDateTime time;
};
struct RemovePointMaker {
  int index = 0;
};
struct PointInfoChanged {
  CoordPoint point;
};
struct PhotoViewIndexChanged {
  int index = 0;
};
}  // namespace photo
using PointPhotoViewEvent =
    std::variant<photo::QueryPoint, photo::SavePointMaker, photo::RemovePointMaker,
                 photo::PointInfoChanged, photo::PhotoViewIndexChanged>;

// The photos of one point, for the thumbnail and the gallery: follows the point in the store,
// saves captured files and deletes photos. A failed save is a notice with its text.
// UI thread only.
class PointPhotoViewBloc final
    : public StateController<PointPhotoViewState, PointPhotoViewEvent, QString> {
 public:
  explicit PointPhotoViewBloc(ProjectRepository& projects);
  ~PointPhotoViewBloc() override;

  [[nodiscard]] bool hasPoint() const { return point.has_value(); }

 protected:
  void onEvent(const PointPhotoViewEvent& event) override;
  void onClose() override;

 private:
  void showImages(const QStringList& images);

  ProjectRepository& projects;
  std::optional<CoordPoint> point;
  std::unique_ptr<veyrun::StoreWatch> pointSubscription;
};

}  // namespace kavo
