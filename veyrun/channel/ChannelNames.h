#pragma once

#include <string>
#include <string_view>

namespace veyrun {

// The prefix of the generated interfaces' channel names, shared by host and app.
inline constexpr std::string_view generatedChannelPrefix = "VEYRUN";

// The method channel of the host's platform services ("logWrite").
inline constexpr std::string_view platformChannel = "com.orvel.platform-channel";

// The channel of one operation of a generated interface, such as
// "VEYRUN.ApmApi.start".
[[nodiscard]] inline std::string generatedChannelName(std::string_view api,
                                                      std::string_view operation) {
  std::string name(generatedChannelPrefix);
  name.append(".").append(api).append(".").append(operation);
  return name;
}

}  // namespace veyrun
