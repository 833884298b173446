/*
 * Checks that CheckRelay accepts usable relay settings and names the offending one otherwise. Each
 * row starts from the same good settings, changes them through a small function and gives the
 * exact message expected.
 */
#include "app/config/RelayCheck.h"

#include <functional>

#include <gtest/gtest.h>

namespace streamhop {
namespace {

// By position, video first and then protocol, with both local addresses empty. It has to pass
// CheckRelay itself, or the rows would report a fault other than the one they introduce.
Relay runnable() {
  return {"udp", "", 5000, "127.0.0.1", 6000, "tcp", "", 5001, "127.0.0.1", 6001};
}

struct RelayCase {
  const char* name;
  // Edits a copy made for this row, so no change carries over to the next one.
  std::function<void(Relay&)> change;
  const char* error;  // empty: runnable
};

class RelayCheckTest : public ::testing::TestWithParam<RelayCase> {};

TEST_P(RelayCheckTest, NamesTheFirstSettingTheRelayCannotRunWith) {
  Relay relay = runnable();
  GetParam().change(relay);
  const auto checked = CheckRelay(relay);
  // Success is mapped to an empty string, so one comparison covers both outcomes and a failure
  // shows the actual message.
  EXPECT_EQ(checked ? QString() : checked.error().message, QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RelayCheckTest,
    ::testing::Values(RelayCase{"Runnable", [](Relay&) {}, ""},
                      RelayCase{"LocalAddressesAreNotUsed",
                                [](Relay& r) { r.VideoLocalIp = r.ProtocolLocalIp = "anything"; },
                                ""},
                      RelayCase{"UnknownVideoType", [](Relay& r) { r.VideoConnectType = "bogus"; },
                                R"(relay.videoConnectionType "bogus" must be "tcp" or "udp")"},
                      RelayCase{"EmptyDataType", [](Relay& r) { r.ProtocolConnectType.clear(); },
                                R"(relay.protocolConnectionType "" must be "tcp" or "udp")"},
                      RelayCase{"HostName", [](Relay& r) { r.ProtocolDesIp = "scanner.local"; },
                                R"(relay.protocolDesIp "scanner.local" must be an IPv4 address)"},
                      RelayCase{"ShortAddress", [](Relay& r) { r.VideoDesIp = "127.1"; },
                                R"(relay.videoDesIp "127.1" must be an IPv4 address)"},
                      RelayCase{"PortZero", [](Relay& r) { r.ProtocolLocalPort = 0; },
                                "relay.protocolLocalPort 0 must lie in 1-65535"},
                      RelayCase{"PortTooLarge", [](Relay& r) { r.VideoDesPort = 65536; },
                                "relay.videoDesPort 65536 must lie in 1-65535"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace streamhop
