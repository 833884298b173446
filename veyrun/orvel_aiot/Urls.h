#pragma once

#include <QString>

namespace orvel_aiot {

// The device cloud's base: the test host over plain HTTP, or the production host over HTTPS.
class Urls {
 public:
  Urls(bool isTest, QString testHost, QString prodHost)
      : isTest(isTest), testHost(std::move(testHost)), prodHost(std::move(prodHost)) {}

  [[nodiscard]] QString aiot() const;

 private:
  bool isTest;
  QString testHost;
  QString prodHost;
};

}  // namespace orvel_aiot
