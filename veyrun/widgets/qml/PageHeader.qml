import QtQuick
import QtQuick.Controls

// A page's header: the guarded back button, then an empty title row.
Item {
    id: header

    // A PageHeaderController; it decides whether the tap closes the route.
    required property QtObject controller
    property bool phone: false

    implicitWidth: parent ? parent.width : 0
    implicitHeight: 50

    Row {
        anchors.fill: parent
        leftPadding: header.phone ? 0 : 20

        ItemDelegate {
            id: backButton
            objectName: "pageHeaderBack"
            width: 50
            height: 50
            padding: 0
            background: Rectangle {
                radius: 50
                color: backButton.down ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
            }
            contentItem: Image {
                source: "images/headback.png"
                sourceSize.width: header.phone ? 48 : 74
                fillMode: Image.PreserveAspectFit
            }
            ToolTip.visible: hovered
            ToolTip.text: header.controller.backTip
            onClicked: header.controller.back()
        }

        Text {
            width: header.width - backButton.width - parent.leftPadding
            height: parent.height
            text: ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
            verticalAlignment: Text.AlignVCenter
        }
    }
}
