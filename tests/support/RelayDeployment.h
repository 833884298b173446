#pragma once

#include <string>
#include <string_view>

namespace veyrun_test {

// The relay's deployment file as a test installs it: every server on loopback, the test's own
// broker and the waits it needs (YAML lines under "waits:").
inline std::string loopbackRelayDeployment(std::string_view broker,
                                           std::string_view waits = "reconnect: 100") {
  std::string text = R"(system:
  httpHost: "127.0.0.1:0"
  wsHost: "127.0.0.1:0"
mqtt:
  broker: ")";
  text += broker;
  text += R"("
iceServers:
  - url: "127.0.0.1:3478"
    username: "orvel"
    password: "Tp0ssw0rd"
waits:
  )";
  text += waits;
  text += '\n';
  return text;
}

}  // namespace veyrun_test
