/*
 * Keeps one process-wide map from route names to QML pages and turns route arguments into page
 * properties. Each registration or clearing hands a freshly built table to the shell's Routes. The
 * builders in that table run later, with the arguments of the route being opened, and give either
 * a page with its properties or none. The map has no lock, so it relies on use from a single
 * thread.
 */
#include "kavo/route/KavoRoutes.h"

#include <map>

#include <QLoggingCategory>

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(kavoRoutesLog, "veyrun.kavo.routes")

const QString projectDetail = QStringLiteral("/ProjectDetailPage");
// The named routes are both listed in names() and compared in pageProperties; one constant keeps
// the two spellings equal.
const QString coordSystem = QStringLiteral("/coord/CoordSystemPage");
const QString coordDetail = QStringLiteral("/coord/CoordDetailPage");

std::map<QString, QUrl>& registeredPages() {
  static std::map<QString, QUrl> pages;
  return pages;
}

// QML's undefined arrives as an invalid variant and its null as a null one; both count as not
// given.
bool isNone(const QVariant& value) {
  return !value.isValid() || value.isNull();
}

std::optional<QVariantMap> projectDetailProperties(const QVariant& arguments) {
  // No argument at all opens the page with an empty id, but a map without "projectId" is refused:
  // the lookup gives an invalid variant, which is not a text.
  if (isNone(arguments)) return QVariantMap{{QStringLiteral("projectId"), QString()}};
  if (arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant id = arguments.toMap().value(QStringLiteral("projectId"));
  if (id.typeId() != QMetaType::QString) return std::nullopt;
  return QVariantMap{{QStringLiteral("projectId"), id}};
}

// Both keys are optional, and a null counts as left out. A map with only createMode true gives an
// invalid id and true; createMode 1 is refused, because a number is not converted to a bool.
std::optional<QVariantMap> coordSystemProperties(const QVariant& arguments) {
  QVariant id;
  bool createMode = false;
  if (!isNone(arguments)) {
    if (arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = arguments.toMap();
    const QVariant givenId = map.value(QStringLiteral("coordSystemId"));
    if (!isNone(givenId)) {
      if (givenId.typeId() != QMetaType::QString) return std::nullopt;
      id = givenId;
    }
    const QVariant givenMode = map.value(QStringLiteral("createMode"));
    if (!isNone(givenMode)) {
      if (givenMode.typeId() != QMetaType::Bool) return std::nullopt;
      createMode = givenMode.toBool();
    }
  }
  return QVariantMap{{QStringLiteral("coordSystemId"), id},
                     {QStringLiteral("createMode"), createMode}};
}

// Builders carry copies of their pages, so a change to the map reaches the shell only through a
// new hand-over.
void handOver() {
  veyrun::Routes::registerModuleRoutes(KavoRoutes::routes());
}

}  // namespace

const QStringList& KavoRoutes::names() {
  static const QStringList table{
      QStringLiteral("/coord/CoordCreatePage"),     coordDetail,
      QStringLiteral("/coord/CoordRepositoryPage"), coordSystem,
      QStringLiteral("/CORSSettingsPage"),          QStringLiteral("/ApnSettingsPage"),
      QStringLiteral("/CreateRTKProject"),          QStringLiteral("/FileExportPage"),
      QStringLiteral("/PointMeasurePage"),          projectDetail,
      QStringLiteral("/allProjectsPage"),           QStringLiteral("/coord/ProjectExportPage"),
      QStringLiteral("/RTKSettingsPage"),           QStringLiteral("/StaticMeasurePage"),
      QStringLiteral("/StatusDetailsPage")};
  return table;
}

bool KavoRoutes::registerPage(const QString& name, QUrl page) {
  if (!names().contains(name)) {
    qCWarning(kavoRoutesLog).noquote() << name << "is not a module route";
    return false;
  }
  // Registering a name again replaces its page.
  registeredPages()[name] = std::move(page);
  handOver();
  return true;
}

void KavoRoutes::clearPages() {
  registeredPages().clear();
  handOver();
}

std::optional<QVariantMap> KavoRoutes::pageProperties(const QString& name,
                                                      const QVariant& arguments) {
  if (!names().contains(name)) return std::nullopt;
  if (name == projectDetail) return projectDetailProperties(arguments);
  if (name == coordSystem) return coordSystemProperties(arguments);
  // The detail page reads the point id from the argument itself.
  if (name == coordDetail) return QVariantMap{{QStringLiteral("arguments"), arguments}};
  // The other routes read no arguments, so whatever was passed is ignored rather than refused.
  return QVariantMap{};
}

std::vector<std::pair<QString, veyrun::Routes::ArgumentBuilder>> KavoRoutes::routes() {
  std::vector<std::pair<QString, veyrun::Routes::ArgumentBuilder>> table;
  for (const QString& name : names()) {
    const auto it = registeredPages().find(name);
    if (it == registeredPages().end()) continue;
    // The name and page are captured by value because the builder outlives this loop and any later
    // change to the map.
    table.emplace_back(
        name,
        [name, page = it->second](const QVariant& arguments) -> std::optional<veyrun::PageSpec> {
          auto properties = pageProperties(name, arguments);
          if (!properties) return std::nullopt;
          return veyrun::PageSpec{page, std::move(*properties)};
        });
  }
  return table;
}

}  // namespace kavo
