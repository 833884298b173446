#pragma once

#include <QString>

#include <qcoro/qcorotask.h>
#include "utils/OwnedTask.h"

namespace veyrun {

class SecureStore;

// The caster account the receiver debug page sends with "设置NTrip". As delivered it is the
// service account below; a changed one lives only in the secure store, never in the
// preference file.
struct NtripTestAccount {
  static inline const QString defaultUser = QStringLiteral("mbtrwk739158");
  static inline const QString defaultPassword = QStringLiteral("a9c07e3");
  static inline const QString userKey = QStringLiteral("kavoDebug/ntripUser");
  static inline const QString passwordKey = QStringLiteral("kavoDebug/ntripPassword");

  QString user = defaultUser;
  QString password = defaultPassword;

  // The stored account; each field falls back to its default when absent or unreadable.
  [[nodiscard]] static QCoro::Task<NtripTestAccount> load(SecureStore& store);
  // Keeps a changed field in the store and drops a field set back to its default; false when
  // the store refused.
  [[nodiscard]] static QCoro::Task<bool> save(SecureStore& store, NtripTestAccount account);

  bool operator==(const NtripTestAccount&) const = default;
};

}  // namespace veyrun
