#pragma once

#include <QString>

namespace veyrun {

// Why the preview's MQTT client is not connected; a state, so its words follow the language.
struct BrokerProblem {
  enum class Kind {
    none,              // connected, or no attempt has ended yet
    noPasswordSuffix,  // the preference the broker's password needs is not set
    refused,           // the broker refused the client
    unreachable,       // the broker cannot be reached
  };
  Kind kind = Kind::none;
  QString broker;       // its address (refused, unreachable)
  int refusalCode = 0;  // the broker's code (refused)
  bool operator==(const BrokerProblem&) const = default;
};

// The problem in the user's words and the current language; empty for none.
[[nodiscard]] QString brokerProblemText(const BrokerProblem& problem);

}  // namespace veyrun
