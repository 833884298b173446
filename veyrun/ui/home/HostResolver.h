#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

namespace veyrun {

// Why a name lookup gave no addresses.
struct HostLookupFailure {
  // socket: the network or the resolver could not be reached or did not know the name;
  // other: anything else, which the caller does not treat as "offline".
  enum class Kind { socket, other };
  Kind kind = Kind::socket;
  QString message;
};

using HostLookup = tl::expected<QList<QHostAddress>, HostLookupFailure>;

// Looks up the addresses of a host name. UI thread only.
class HostResolver {
 public:
  virtual ~HostResolver() = default;
  [[nodiscard]] virtual QCoro::Task<HostLookup> lookup(QString name) = 0;

 protected:
  HostResolver() = default;
  HostResolver(const HostResolver&) = default;
  HostResolver& operator=(const HostResolver&) = default;
};

// The system resolver through QHostInfo; every failure it reports is a socket failure.
class QtHostResolver final : public HostResolver {
 public:
  [[nodiscard]] QCoro::Task<HostLookup> lookup(QString name) override;
};

}  // namespace veyrun
