/*
 * Builds the GATT services that an emulated receiver offers. The generic service is the same in
 * each layout, while the receiver's own service gets a different choice of characteristics, so a
 * central can be tried against complete and incomplete tables.
 */
#include "ReceiverPeripheral.h"

namespace veyrun::emulator {

std::vector<GattService> receiverServices(ReceiverLayout layout) {
  // Generic Access with its Device Name, from the Bluetooth standard. It comes first in the
  // result, so the receiver's service has to be found by UUID and not by position.
  const GattService generic{.uuid = QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"),
                            .characteristics = {GattCharacteristic{
                                .uuid = QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb"),
                                .properties = {.read = true}}}};
  const GattCharacteristic notify{.uuid = QString::fromLatin1(receiverNotifyUuid),
                                  .properties = {.notify = true}};
  // Takes both kinds of write, unlike the shared characteristic below, which offers only writes
  // with response.
  const GattCharacteristic write{.uuid = QString::fromLatin1(receiverWriteUuid),
                                 .properties = {.write = true, .writeWithoutResponse = true}};
  // A notifying characteristic of another UUID, which the link must leave alone.
  const GattCharacteristic other{.uuid = QStringLiteral("0000fff9-0000-1000-8000-00805f9b34fb"),
                                 .properties = {.read = true, .notify = true}};
  GattService receiver{.uuid = QString::fromLatin1(receiverServiceUuid), .characteristics = {}};
  switch (layout) {
    case ReceiverLayout::separate:
      receiver.characteristics = {other, notify, write};
      break;
    case ReceiverLayout::shared:
      receiver.characteristics = {
          other, GattCharacteristic{.uuid = QString::fromLatin1(receiverSharedUuid),
                                    .properties = {.write = true, .notify = true}}};
      break;
    // The characteristic `other` still notifies here, so a check for just any notifying
    // characteristic would pass; only the UUID shows that the right one is absent.
    case ReceiverLayout::noNotify:
      receiver.characteristics = {other, write};
      break;
    case ReceiverLayout::noWrite:
      receiver.characteristics = {other, notify};
      break;
  }
  return {generic, receiver};
}

}  // namespace veyrun::emulator
