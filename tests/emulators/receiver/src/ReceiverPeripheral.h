#pragma once

#include <vector>

#include "slam/src/protocol/gatt/GattService.h"

namespace veyrun::emulator {

// How the receiver's GATT table looks to the central.
enum class ReceiverLayout {
  separate,  // notify on 00008910, write (with and without response) on 0000fffe
  shared,    // one characteristic 0000fff2 that notifies and takes writes with response
  noNotify,  // the write characteristic only
  noWrite,   // the notify characteristic only
};

inline constexpr char receiverServiceUuid[] = "0000fff0-0000-1000-8000-00805f9b34fb";
inline constexpr char receiverNotifyUuid[] = "00008910-0000-1000-8000-00805f9b34fb";
inline constexpr char receiverWriteUuid[] = "0000fffe-0000-1000-8000-00805f9b34fb";
inline constexpr char receiverSharedUuid[] = "0000fff2-0000-1000-8000-00805f9b34fb";

// A KAVO100's services as discovery lists them, a generic service first.
[[nodiscard]] std::vector<GattService> receiverServices(
    ReceiverLayout layout = ReceiverLayout::separate);

}  // namespace veyrun::emulator
