/*
 * Defines the logging category with info as its lowest default level.
 */
#include "kavo/rtk/core/RtkConsole.h"

namespace kavo {

Q_LOGGING_CATEGORY(rtkConsole, "veyrun.kavo.rtk", QtInfoMsg)

}  // namespace kavo
