import QtQuick
import widgets

// The page that adds a scanner: joining its access point, giving it a network over
// Bluetooth, or touching it with an NFC phone, one tab each.
Rectangle {
    id: page
    objectName: "addDevicePage"

    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone
    readonly property real tabsHeight: 30 * w * (phone ? 1 : 1.3)
    readonly property real topInset: 0
    property int currentTab: 0
    // Set once the Bluetooth tab was first shown; its state then lives as long as the page.
    property bool bluetoothOpened: false

    color: "#FF0F153E"
    onCurrentTabChanged: if (currentTab === 1) bluetoothOpened = true

    BackCloseBtn {
        objectName: "addDeviceBack"
        // Anchored, so a right-to-left language puts it at the right.
        anchors.left: parent.left
        y: page.topInset
        // Pops the route without the guard.
        readonly property PageHeaderController header: ControlFactory.pageHeader(page)
        tip: header.backTip
        onClicked: header.close()
    }

    Rectangle {
        id: tabBar
        objectName: "addDeviceTabs"
        y: page.topInset + 60 * page.w
        x: 16 * page.w
        width: page.width - 32 * page.w
        height: page.tabsHeight
        radius: 6 * page.w
        color: Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.3)

        Row {
            anchors.fill: parent
            Repeater {
                model: 3
                delegate: Item {
                    id: tab
                    required property int index
                    // The row, the tab bar, then the page: ids are out of a delegate's reach.
                    readonly property Item bar: parent ? parent.parent : null
                    readonly property AddDevicePage host: bar ? bar.parent as AddDevicePage : null
                    objectName: "addDeviceTab" + index
                    width: bar ? bar.width / 3 : 0
                    height: bar ? bar.height : 0
                    readonly property bool selected: host !== null && host.currentTab === index

                    Text {
                        anchors.centerIn: parent
                        visible: tab.index !== 1
                        text: tab.index === 0 ? "WLAN" : "NFC"
                        color: tab.selected ? "white" : Qt.rgba(1, 1, 1, 0.5)
                        font.pixelSize: 14 * UiDimens.sp
                    }
                    BluetoothIcon {
                        anchors.centerIn: parent
                        visible: tab.index === 1
                        size: tab.height * 0.6
                        lineColor: tab.selected ? "white" : Qt.rgba(1, 1, 1, 0.5)
                    }
                    TapHandler { onTapped: tab.host.currentTab = tab.index }
                }
            }
        }
    }

    Item {
        id: pages
        anchors.top: tabBar.bottom
        anchors.topMargin: 12 * page.w
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        // A new guide each time the tab is shown, so it starts on the first model again.
        Loader {
            anchors.fill: parent
            active: page.currentTab === 0
            sourceComponent: IosAddDeviceByWifi {}
        }
        Loader {
            anchors.fill: parent
            active: page.bluetoothOpened
            visible: page.currentTab === 1
            // Its loader stays as long as the page, and so does the tab's controller.
            sourceComponent: SlamBtConfig { owner: parent }
        }
        Loader {
            anchors.fill: parent
            active: page.currentTab === 2
            sourceComponent: NfcAddDevice {}
        }
    }
}
