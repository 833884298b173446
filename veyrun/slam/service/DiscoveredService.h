#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace veyrun {

// A DNS-SD service as its announcement resolves: no address is looked up.
struct DiscoveredService {
  QString name;  // the instance name
  QString type;  // "_slam._tcp"
  quint16 port = 0;
  // The TXT record's entries as raw bytes ("key=value"), unchecked.
  QList<QByteArray> txt;

  bool operator==(const DiscoveredService&) const = default;
};

}  // namespace veyrun
