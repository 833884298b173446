/*
 * Answers coordinate transformation requests over HTTP for tests, computing the results with PROJ.
 * Each request is first recorded together with the bytes of its points file. When answer() handles
 * it, the source point is brought to latitude, longitude and height, and compute() takes it from
 * there unless geodetic values were asked for, so every supported source reaches every target
 * through one middle form. In the request, 1 means earth-centred, 2 plane and 4 geodetic. The
 * ellipsoid and projection come from the ".cs" text the request names.
 */
#include "TransformationStandIn.h"

#include <array>

#include <proj.h>

#include <QFile>
#include <QStringList>

namespace kavo::test {
namespace {

using veyrun::emulator::HttpRequest;
using veyrun::emulator::HttpResponse;

// A file that cannot be opened reads as empty. For a points file this ends in the "no point"
// reply, and for a ".cs" file in gridOf() returning nothing.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stand-in's own reading of the parts of a ".cs" text it needs: the source ellipsoid
// (line 1, or line 6 for a customized one) and the projection of line 2.
struct Grid {
  // a is the semi-major axis in metres and rf the reciprocal flattening, as PROJ's +a and +rf
  // expect. The central meridian is in degrees; northing and easting are the offsets added to
  // plane coordinates.
  double a = 0, rf = 0, centralMeridian = 0, northing = 0, easting = 0, scale = 1;
};
std::optional<Grid> gridOf(const QString& text) {
  const QStringList lines = text.split('\n');
  if (lines.size() < 2) return std::nullopt;
  const QStringList line1 = lines[0].trimmed().split(' ');
  const QStringList line2 = lines[1].trimmed().split(' ');
  if (line1.isEmpty() || line2.size() < 7) return std::nullopt;
  static const std::array<std::array<double, 2>, 4> standard{{{6378245.0, 298.3},
                                                              {6378137.0, 298.2572221},
                                                              {6378137.0, 298.2572236},
                                                              {6378140.0, 298.257}}};
  Grid grid;
  // A field that is not a number reads as 0 and selects the first row.
  const int type = line1[0].toInt();
  if (type >= 0 && type < 4) {
    grid.a = standard[size_t(type)][0];
    grid.rf = standard[size_t(type)][1];
  } else {
    if (lines.size() < 6) return std::nullopt;
    const QStringList line6 = lines[5].trimmed().split(' ');
    if (line6.size() < 2) return std::nullopt;
    grid.a = line6[0].toDouble();
    grid.rf = line6[1].toDouble();
  }
  grid.centralMeridian = line2[1].toDouble();
  grid.northing = line2[3].toDouble();
  grid.easting = line2[4].toDouble();
  grid.scale = line2[6].toDouble();
  return grid;
}

// Turns degrees:minutes:seconds into decimal degrees. The sign is taken off first and applied to
// the whole: "-22:30:00" gives 22 + 0.5 and then -22.5, where adding the minutes to -22 would give
// -21.5. Missing parts count as zero, so "22:30" is 22.5.
double angleOf(const QString& dms) {
  const bool negative = dms.startsWith('-');
  const QStringList parts = (negative ? dms.mid(1) : dms).split(':');
  const double value =
      parts.value(0).toDouble() + parts.value(1).toDouble() / 60 + parts.value(2).toDouble() / 3600;
  return negative ? -value : value;
}

// A plane (north, east, up) or earth-centred (x, y, z) point of a ".cs" text back to
// latitude, longitude and height, with PROJ's inverse.
std::optional<std::array<double, 3>> geodeticOf(const QString& csText, int source, double f1,
                                                double f2, double f3) {
  const auto grid = gridOf(csText);
  if (!grid) return std::nullopt;
  // Seventeen significant digits carry a double through text unchanged; with the default six,
  // 6378137 would become 6.37814e+06.
  const QString ellipsoid =
      QStringLiteral(" +a=%1 +rf=%2").arg(grid->a, 0, 'g', 17).arg(grid->rf, 0, 'g', 17);
  // Any source other than 1 is treated as plane. No latitude of origin is given, so PROJ counts
  // northings from the equator.
  const QString definition = source == 1
                                 ? QStringLiteral("+proj=cart") + ellipsoid
                                 : QStringLiteral("+proj=tmerc +lon_0=%1 +k=%2 +x_0=%3 +y_0=%4")
                                           .arg(grid->centralMeridian, 0, 'g', 17)
                                           .arg(grid->scale, 0, 'g', 17)
                                           .arg(grid->easting, 0, 'g', 17)
                                           .arg(grid->northing, 0, 'g', 17) +
                                       ellipsoid;
  PJ_CONTEXT* context = proj_context_create();
  PJ* operation = proj_create(context, definition.toLatin1().constData());
  std::optional<std::array<double, 3>> result;
  // PROJ returns null for a definition it cannot use, and the result then stays empty.
  if (operation) {
    // A plane point arrives north first.
    const PJ_COORD in = source == 1 ? proj_coord(f1, f2, f3, 0) : proj_coord(f2, f1, f3, 0);
    const PJ_COORD out = proj_trans(operation, PJ_INV, in);
    // The inverse yields radians with longitude in lam and latitude in phi; the array puts
    // latitude first, in degrees.
    result = std::array<double, 3>{proj_todeg(out.lpz.phi), proj_todeg(out.lpz.lam), out.lpz.z};
    proj_destroy(operation);
  }
  // The context goes last because the operation was created in it.
  proj_context_destroy(context);
  return result;
}

}  // namespace

TransformationStandIn::TransformationStandIn() {
  routes.add("GET", QStringLiteral("/transfer_by_file"),
             [this](const HttpRequest& request) { return answer(request); });
  veyrun::emulator::HttpServices services;
  // The services point at members and the callbacks capture this, so the object must stay where it
  // was built. The listener is declared after the routes and the replies and is therefore
  // destroyed before them.
  services.routes = &routes;
  services.script = &replies;
  services.record = [this](const HttpRequest& request) {
    Seen entry{request.target,
               {},
               request.queryValue(QStringLiteral("config_file")),
               request.queryValue(QStringLiteral("points_file"))};
    // Read while the request is being recorded, so later changes to the file do not alter the
    // entry. Without a points_file parameter the bytes stay empty.
    if (entry.pointsPath) entry.pointsFile = contentOf(*entry.pointsPath);
    seen.push_back(entry);
  };
  listener = std::make_unique<veyrun::emulator::HttpListener>(services);
  // Port 0 lets the system pick a free port, which port() then reports. Without a listener no test
  // could go on, so failure aborts the program.
  if (!listener->listen(QHostAddress::LocalHost, 0)) qFatal("the stand-in cannot listen");
}

TransformationStandIn::~TransformationStandIn() = default;

void TransformationStandIn::script(veyrun::emulator::ScriptedReply reply) {
  // Uses the same path as the computing route; a reply queued under another path would not belong
  // to these requests.
  replies.add(QStringLiteral("/transfer_by_file"), std::move(reply));
}

// Takes degrees and metres. Target 1 gives x, y, z and any other value the plane north, east, up.
// Empty if the text cannot be read or PROJ refuses the definition.
std::optional<std::array<double, 3>> TransformationStandIn::compute(const QString& csText,
                                                                    double latitude,
                                                                    double longitude, double height,
                                                                    int target) {
  const auto grid = gridOf(csText);
  if (!grid) return std::nullopt;
  const QString ellipsoid =
      QStringLiteral(" +a=%1 +rf=%2").arg(grid->a, 0, 'g', 17).arg(grid->rf, 0, 'g', 17);
  const QString definition = target == 1
                                 ? QStringLiteral("+proj=cart") + ellipsoid
                                 : QStringLiteral("+proj=tmerc +lon_0=%1 +k=%2 +x_0=%3 +y_0=%4")
                                           .arg(grid->centralMeridian, 0, 'g', 17)
                                           .arg(grid->scale, 0, 'g', 17)
                                           .arg(grid->easting, 0, 'g', 17)
                                           .arg(grid->northing, 0, 'g', 17) +
                                       ellipsoid;
  PJ_CONTEXT* context = proj_context_create();
  PJ* operation = proj_create(context, definition.toLatin1().constData());
  std::optional<std::array<double, 3>> result;
  if (operation) {
    // PROJ wants longitude before latitude, and both in radians.
    const PJ_COORD in = proj_coord(proj_torad(longitude), proj_torad(latitude), height, 0);
    const PJ_COORD out = proj_trans(operation, PJ_FWD, in);
    if (target == 1) {
      result = std::array<double, 3>{out.xyz.x, out.xyz.y, out.xyz.z};
    } else {
      // North goes first, which is the order geodeticOf() expects for a plane point, so a result
      // can be fed back as a source.
      result = std::array<double, 3>{out.enu.n, out.enu.e, out.enu.u};
    }
    proj_destroy(operation);
  }
  proj_context_destroy(context);
  return result;
}

HttpResponse TransformationStandIn::answer(const HttpRequest& request) const {
  if (!computing) return HttpResponse::withStatus(404);
  const auto config = request.queryValue(QStringLiteral("config_file"));
  const auto points = request.queryValue(QStringLiteral("points_file"));
  const auto source = request.queryValue(QStringLiteral("coordinate_source"));
  const auto target = request.queryValue(QStringLiteral("coordinate_target"));
  if (!config || !points || !source || !target) {
    return HttpResponse::withStatus(400, "a source and a target are needed");
  }
  // The file is read as one point: a leading field that is skipped, then three coordinates. With
  // source 4, "p1 22:30:00 113:15:00 5" becomes 22.5, 113.25 and 5.
  const QStringList fields = QString::fromUtf8(contentOf(*points)).trimmed().split(' ');
  if (fields.size() < 4) return HttpResponse::withStatus(400, "no point");
  const QString cs = QString::fromUtf8(contentOf(*config));
  std::optional<std::array<double, 3>> geodetic;
  if (source == QStringLiteral("4")) {
    geodetic = std::array<double, 3>{angleOf(fields[1]), angleOf(fields[2]), fields[3].toDouble()};
  } else if (source == QStringLiteral("1") || source == QStringLiteral("2")) {
    geodetic = geodeticOf(cs, source->toInt(), fields[1].toDouble(), fields[2].toDouble(),
                          fields[3].toDouble());
  }
  // Also reached when source 1 or 2 is given but the ".cs" text yields no grid.
  if (!geodetic) return HttpResponse::withStatus(400, "unknown source");
  // With 4 as both source and target the ".cs" text plays no part, so the point comes back even if
  // that text is unreadable.
  const auto numbers = target == QStringLiteral("4")
                           ? geodetic
                           : compute(cs, (*geodetic)[0], (*geodetic)[1], (*geodetic)[2],
                                     target->toInt());
  if (!numbers) return HttpResponse::withStatus(500, "cannot compute");
  // Geodetic results leave as decimal degrees, not in the colon form accepted as input: 22:30:00
  // comes back as 22.500000.
  return HttpResponse::withStatus(200, QStringLiteral("point %1 %2 %3\n")
                                           .arg((*numbers)[0], 0, 'f', 6)
                                           .arg((*numbers)[1], 0, 'f', 6)
                                           .arg((*numbers)[2], 0, 'f', 6)
                                           .toLatin1());
}

}  // namespace kavo::test
