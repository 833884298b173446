import QtQuick
import QtQuick.Controls
import kavo.ui
import widgets

// The chosen points on satellite imagery with annotations: a bold name over a red dot each,
// a round back button, the attribution and the tile-service warning.
Item {
    id: page

    property var pointIds: []
    readonly property CoordShowController controller: CoordPages.createMap(page, pointIds)

    TileMapItem {
        id: map
        objectName: "tileMap"
        anchors.fill: parent
        minZoom: page.controller.minZoom
        maxZoom: page.controller.maxZoom
        maxNativeZoom: page.controller.maxNativeZoom
        latitude: page.controller.centerLatitude
        longitude: page.controller.centerLongitude
        zoom: page.controller.initialZoom
        subdomains: page.controller.subdomains
        layerTemplates: page.controller.layerTemplates
        onTileError: (error) => page.controller.onTileError(error)

        Repeater {
            objectName: "markers"
            model: page.controller.markers
            delegate: Item {
                id: marker
                required property var modelData
                // A repeater's markers sit in the repeater's parent, the map.
                readonly property TileMapItem onMap: parent as TileMapItem
                readonly property point at: {
                    if (!onMap) return Qt.point(0, 0)
                    onMap.viewRevision
                    return onMap.toScreen(modelData.latitude, modelData.longitude)
                }
                objectName: "pointMarker"
                x: at.x - width / 2
                y: at.y - height / 2
                width: 40 * UiDimens.w
                height: 40 * UiDimens.w
                Column {
                    anchors.centerIn: parent
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: marker.modelData.name
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 14 * UiDimens.sp
                        style: Text.Outline
                        styleColor: "white"
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 12 * UiDimens.w
                        height: width
                        radius: width / 2
                        color: "#FF3A00"
                        border.color: "white"
                        border.width: 1.5 * UiDimens.w
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "attribution"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: label.implicitWidth + 20 * UiDimens.w
        height: label.implicitHeight + 10 * UiDimens.w
        color: Qt.rgba(1, 1, 1, 0.6)
        Text {
            id: label
            anchors.centerIn: parent
            text: page.controller.attribution
            textFormat: Text.PlainText
            font.pixelSize: 12 * UiDimens.sp
        }
    }

    Item {
        width: 54 * UiDimens.w
        height: 44 * UiDimens.w
        Rectangle {
            objectName: "mapBack"
            anchors.centerIn: parent
            width: 36 * UiDimens.w
            height: width
            radius: width / 2
            color: "#0E072B"
            ReadingArrow {
                anchors.fill: parent
                anchors.margins: 6 * UiDimens.w
                source: Qt.resolvedUrl("../../../assets/images/icon_back.svg")
            }
            MouseArea { anchors.fill: parent; onClicked: Navigator.pop() }
        }
    }

    RoundButton {
        objectName: "layerButton"
        visible: page.controller.layerButtonVisible
        enabled: visible
        anchors.right: parent.right
        anchors.rightMargin: 10 * UiDimens.w
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 62 * UiDimens.w
        text: "\u2630"
    }

    Rectangle {
        id: bar
        objectName: "mapMessageBar"
        property string message
        visible: message !== ""
        anchors.bottom: parent.bottom
        width: parent.width
        height: 40 * UiDimens.w
        color: "#323232"
        Text {
            anchors.fill: parent
            anchors.leftMargin: 16 * UiDimens.w
            verticalAlignment: Text.AlignVCenter
            text: bar.message
            textFormat: Text.PlainText
            color: "white"
        }
        Timer { id: hide; interval: 4000; onTriggered: bar.message = "" }
    }
    Connections {
        target: page.controller
        function onWarning(text) { bar.message = text; hide.restart() }
    }
}
