import QtQuick
import ui.dev_upgrade
import ui.home
import widgets

// One cell of the device grid: the entry while its controller lives, a tap that opens the
// scanner or, while selecting, toggles it, and a held press that starts the selection.
Item {
    id: cell

    required property SlamDevice modelData
    required property int index
    readonly property DeviceGrid grid: GridView.view as DeviceGrid
    readonly property DeviceHomeView home: grid.home
    readonly property SlamItemController item: home.itemFor(modelData)
    readonly property string deviceId: item ? item.deviceId : ""

    objectName: "deviceCell" + index
    width: grid.cellWidth
    height: grid.cellHeight
    Component.onDestruction: home.releaseItem(deviceId)

    // The entry lives as long as its controller does.
    Loader {
        anchors.fill: parent
        anchors.margins: 6 * UiDimens.w
        active: cell.item !== null
        sourceComponent: SlamItem {
            // The loader's cell: its ids are out of a component's reach.
            readonly property DeviceCell entryCell: parent.parent as DeviceCell
            item: entryCell.item
            isSelecting: entryCell.home.isSelecting
            checked: entryCell.home.selectedSns, entryCell.home.isChecked(entryCell.item.sn)
        }
    }
    MouseArea {
        objectName: "deviceCellTap" + cell.index
        anchors.fill: parent
        enabled: cell.home.isSelecting || (cell.item !== null && !cell.item.isChecking)
        onClicked: cell.home.isSelecting ? cell.home.tapCell(cell.modelData) : cell.item.press()
        onPressAndHold: cell.home.enterDeleteDevicesMode()
    }
}
