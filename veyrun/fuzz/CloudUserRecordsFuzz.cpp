// The user records inside the cloud's answers ("data" of a login, the device cloud's profile)
// and the stored record, on any JSON: a record read writes back to itself, and its log form
// never depends on the token or the permission.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzCheck.h"
#include "model/User.h"

namespace {

using veyrun::fuzz::check;

void checkRecord(const veyrun::User& user) {
  check(veyrun::User::fromJson(user.toJson()) == user);
  auto other = user;
  other.token = user.token.value_or(QString()) + QStringLiteral("\u2022secret");
  other.permission = user.permission.value_or(QString()) + QStringLiteral("\u2022admin");
  check(other.toString() == user.toString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject()) return 0;
  const QJsonObject json = document.object();
  const veyrun::User login = veyrun::User::fromLoginData(json);
  check(!login.email || *login.email == login.email->toLower());
  checkRecord(login);
  checkRecord(veyrun::User::fromAirportData(json));
  checkRecord(veyrun::User::fromJson(json));
  return 0;
}
