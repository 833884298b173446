import QtQuick
import ui.dev_upgrade

// The firmware list's view with the controller its cards act on; a card reaches it through its
// attached view.
ListView {
    property SlamFirmwareController controller: null
}
