#include "app/ModeServices.h"

#include "app/global/GlobalContext.h"
#include "tool/logger/Console.h"

namespace streamhop {

ModeServices makeModeServices(GlobalContext& /*context*/, Console& /*console*/) {
  // The WebRTC link, the local pumps and web mode's servers are not part of this build.
  return {};
}

}  // namespace streamhop
