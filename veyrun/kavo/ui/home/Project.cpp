/*
 * Turns a stored project into the immutable row the project list shows, with the creation time
 * made local and the points reduced to a count.
 */
#include "kavo/ui/home/Project.h"

namespace kavo {

ProjectRecord RtkProjectExt::toProject(const RtkProject& project) {
  return std::make_shared<const Project>(Project{.projectId = project.projectId,
                                                 .name = project.name,
                                                 .createdAt = project.createdAt.toLocalTime(),
                                                 .pointCount = qsizetype(project.points.size())});
}

}  // namespace kavo
