import QtQuick
import QtQuick.Controls

// The 2D/3D switch: a round button whose picture names the view a tap
// switches to; the owner applies the asked dimension and sets `dimension`.
AbstractButton {
    id: button

    // The view dimension shown, as ViewDimension counts it.
    readonly property int twoDimensional: 0
    readonly property int threeDimensional: 1
    property int dimension: threeDimensional
    property real size: 40
    // The dimension a tap asks for.
    readonly property int nextDimension: dimension === twoDimensional ? threeDimensional : twoDimensional

    signal changed(int dimension)

    width: size
    height: size
    onClicked: button.changed(button.nextDimension)

    background: Rectangle {
        radius: button.size / 2
        color: "white"
        opacity: 0.25
    }

    contentItem: Item {
        Image {
            objectName: "viewModeImage"
            anchors.centerIn: parent
            width: button.size * 0.88
            height: button.size * 0.88
            fillMode: Image.PreserveAspectFit
            source: button.nextDimension === button.twoDimensional
                    ? "images/icon_2d_active.png" : "images/icon_3d_active.png"
            opacity: button.pressed ? 0.6 : 1
        }
    }
}
