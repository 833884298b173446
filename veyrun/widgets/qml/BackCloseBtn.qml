import QtQuick
import QtQuick.Controls
import QtQuick.Shapes

// A white back arrow that closes the current route at once.
ItemDelegate {
    id: button
    objectName: "backCloseBtn"

    // A PageHeaderController; its close() pops the route without the guard.
    required property QtObject controller

    readonly property real w: uiDimens.w

    width: 60 * w
    height: 60 * w
    padding: 0

    background: Rectangle {
        radius: 25 * button.w
        color: button.down ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
    }

    contentItem: Item {
        Shape {
            anchors.centerIn: parent
            width: 30
            height: 30
            scale: button.w
            ShapePath {
                strokeColor: "white"
                strokeWidth: 3
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 18; startY: 6
                PathLine { x: 9; y: 15 }
                PathLine { x: 18; y: 24 }
            }
        }
    }

    ToolTip.visible: hovered
    ToolTip.text: controller.backTip
    onClicked: controller.close()
}
