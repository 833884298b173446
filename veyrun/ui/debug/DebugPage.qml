import QtQuick
import QtQuick.Controls
import ui.debug as Debug
import widgets

// The diagnostics entry page ("/debug"): six entries and the prefix dialog of the Wi-Fi
// names by which a scanner's access point is known. Every decision is DebugPageController's.
Rectangle {
    id: page

    property var routeArgument
    readonly property Debug.DebugPageController view: Debug.DiagnosticsPages.debugPage(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "APP调试"
    }

    Column {
        objectName: "debugEntries"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        DebugEntryButton {
            objectName: "entry_wifi"
            width: parent.width
            label: "Slam支持Wifi配置"
            onClicked: page.view.updateSlamWifiPrefix()
        }
        DebugEntryButton {
            objectName: "entry_slam"
            width: parent.width
            label: "Slam调试"
            onClicked: page.view.openSlamDebug()
        }
        DebugEntryButton {
            objectName: "entry_cloud"
            width: parent.width
            label: "点云调试"
            onClicked: page.view.openTcpCloud()
        }
        DebugEntryButton {
            objectName: "entry_bt"
            width: parent.width
            label: "Slam蓝牙调试"
            onClicked: page.view.openSlamBtDebug()
        }
        Item { width: 1; height: 20 * UiDimens.h }
        DebugEntryButton {
            objectName: "entry_kavo"
            width: parent.width
            label: "KAVO调试"
            onClicked: page.view.openKavoDebug()
        }
        DebugEntryButton {
            objectName: "entry_clear"
            width: parent.width
            label: "清除缓存"
            onClicked: page.view.clearCache()
        }
    }

    Popup {
        objectName: "prefixDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(page.width * 0.9, 480)
        height: Math.min(page.height * 0.9, 640)
        modal: true
        visible: !!page.view && page.view.prefixDialogShown
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (page.view) page.view.closePrefixDialog()
        padding: 0

        background: Rectangle { color: "#e0e0e0"; radius: 4 }

        Flickable {
            anchors.fill: parent
            anchors.leftMargin: 20 * UiDimens.w
            anchors.rightMargin: 20 * UiDimens.w
            contentHeight: sections.height
            clip: true

            Column {
                id: sections
                width: parent.width
                spacing: 6

                Text {
                    text: "Slam Wi-Fi"
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    height: 48
                    verticalAlignment: Text.AlignVCenter
                }
                Repeater {
                    model: [
                        { model: "sorvik", heading: "Sorvik支持wifi: ", button: "添加Sorvik" },
                        { model: "pellar", heading: "Pellar支持wifi: ", button: "添加Pellar" },
                        { model: "quillon", heading: "Quillon支持wifi: ", button: "添加Quillon" }
                    ]
                    delegate: PrefixSection {
                        width: parent ? parent.width : 0
                    }
                    onItemAdded: (index, item) => { (item as PrefixSection).view = page.view }
                }
            }
        }
    }
}
