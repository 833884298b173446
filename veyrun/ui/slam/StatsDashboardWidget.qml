import QtQuick
import widgets
import ui.slam

// The statistics dashboard: the live stream's package counters and, in development builds,
// the memory figures.
Rectangle {
    id: dashboard
    objectName: "statsDashboard"

    // A StatsDashboardController.
    property StatsDashboardController controller: null

    width: 160 * UiDimens.w
    height: column.implicitHeight + 15 * UiDimens.w
    radius: 5 * UiDimens.w
    color: Qt.rgba(0, 0, 0, 0.5)

    component Heading: Text {
        topPadding: 5 * UiDimens.w
        bottomPadding: 3 * UiDimens.w
        color: "white"
        font.pixelSize: 11 * UiDimens.sp
    }
    component Figure: Row {
        property string label
        property string value
        property string name
        Text {
            width: Math.max(50 * UiDimens.w, implicitWidth)
            color: "white"
            font.pixelSize: 9 * UiDimens.sp
            text: parent.label + ": "
        }
        Text {
            objectName: parent.name
            color: "white"
            font.pixelSize: 9 * UiDimens.sp
            text: parent.value
        }
    }

    Column {
        id: column
        x: 10 * UiDimens.w
        y: 5 * UiDimens.w
        width: parent.width - 20 * UiDimens.w

        Heading { text: "Package" }
        Figure {
            label: "Received packages"
            name: "statsReceivedPackages"
            value: dashboard.controller ? dashboard.controller.receivedPackages : "0"
        }
        Figure {
            label: "Received data"
            name: "statsReceivedData"
            value: dashboard.controller ? dashboard.controller.receivedData : "0"
        }
        Column {
            objectName: "statsMemory"
            visible: dashboard.controller !== null && dashboard.controller.showMemory
            Heading { text: "Memory" }
            Figure {
                label: "app"
                name: "statsAppMemory"
                value: dashboard.controller ? dashboard.controller.appMemory : ""
            }
            Figure {
                label: "used"
                name: "statsUsedMemory"
                value: dashboard.controller ? dashboard.controller.usedMemory : ""
            }
            Figure {
                label: "total"
                name: "statsTotalMemory"
                value: dashboard.controller ? dashboard.controller.totalMemory : ""
            }
        }
    }
}
