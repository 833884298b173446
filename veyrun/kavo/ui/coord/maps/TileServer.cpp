/*
 * Builds tile address templates from a base address, leaving {z}, {x} and {y} unfilled; the locale
 * is read on each call, so a template already handed out keeps its language.
 */
#include "kavo/ui/coord/maps/TileServer.h"

namespace kavo {

// Each layer path starts with a slash, so trailing ones go here.
TileServer::TileServer(QString baseAddress) : base(std::move(baseAddress)) {
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
}

QStringList TileServer::subdomains() {
  return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
          QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
}

QString TileServer::url(LayerType layer) const {
  // A prefix test, so "zh" and "zh_CN" both match.
  const bool chinese = localeName.startsWith(QLatin1String("zh"));
  switch (layer) {
    case LayerType::mark:
      return base + (chinese ? QStringLiteral("/tiandi/v1/cia_w/{z}/{x}/{y}.png")
                             : QStringLiteral("/tiandi/v1/eia_w/{z}/{x}/{y}.png"));
    case LayerType::satellite:
      return base + QStringLiteral("/tiandi/v1/img_w/{z}/{x}/{y}.jpg");
    case LayerType::map:
      break;
  }
  return {};
}

}  // namespace kavo
