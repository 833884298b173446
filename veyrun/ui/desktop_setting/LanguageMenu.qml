import QtQuick.Controls
import ui.desktop_setting

// The menu of the selectable languages; its entries read the controller through it.
Menu {
    property DesktopController controller
}
