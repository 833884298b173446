/*
 * Implements the field logic shared by the CORS forms: copying with changes, choosing the
 * effective mount point and checking that it and the account are filled in. The validity check and
 * the text form both go through mountPoint(), so they follow the input mode alike.
 */
#include "kavo/ui/settings/cors/CorsForm.h"

#include <QStringList>

namespace kavo {
namespace {

template <class T>
T changedOr(const std::optional<T>& change, const T& current) {
  // For the nested optionals only the outer level means "no change": std::nullopt for
  // `sourceSelected` keeps the row, while an empty std::optional<MountPointInfo> clears it.
  return change ? *change : current;
}

QString optionalText(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

}  // namespace

CorsFormFields CorsFormFields::withChanges(const Changes& c) const {
  CorsFormFields next = *this;
  next.servers = changedOr(c.servers, servers);
  next.currentServer = changedOr(c.currentServer, currentServer);
  next.source = changedOr(c.source, source);
  next.sourceSelected = changedOr(c.sourceSelected, sourceSelected);
  next.mountPointInputMode = changedOr(c.mountPointInputMode, mountPointInputMode);
  next.address = changedOr(c.address, address);
  next.port = changedOr(c.port, port);
  next.username = changedOr(c.username, username);
  next.password = changedOr(c.password, password);
  next.mountPointInput = changedOr(c.mountPointInput, mountPointInput);
  next.operateState = changedOr(c.operateState, operateState);
  return next;
}

std::optional<QString> CorsFormFields::mountPoint() const {
  // Manual mode returns the typed text even when it is empty, and ignores a selected row.
  if (mountPointInputMode == MountPointInputMode::manual) return mountPointInput;
  if (!sourceSelected) return std::nullopt;
  return sourceSelected->mountPoint();
}

bool CorsFormFields::hasMountPointAndAccount() const {
  const auto point = mountPoint();
  // Trimming serves the test only; the account is counted untrimmed, so "ab" with password "x"
  // fails.
  return point && !point->trimmed().isEmpty() && username.size() >= 2 && password.size() >= 2;
}

QString CorsFormFields::toString() const {
  QStringList names;
  for (const auto& server : servers) names << server.name;
  // One arg() call fills all places together, so a "%2" inside a server name is not replaced in
  // turn.
  return QStringLiteral(
             "CorsFormState{servers: [%1], currentServer: %2, source: %3 rows, mountPoint: %4, "
             "address: %5, port: %6, username: %7, operateState: %8}")
      .arg(names.join(QStringLiteral(", ")),
           currentServer ? currentServer->name : QStringLiteral("null"),
           QString::number(source.size()), optionalText(mountPoint()), address.value(),
           QString::number(port.value()), username, QString::number(operateState.flags()));
}

}  // namespace kavo
