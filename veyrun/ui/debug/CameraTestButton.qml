import QtQuick
import QtQuick.Controls
import ui.debug as Debug

// One button of the camera test, pressing its row.
Button {
    required property string modelData
    required property int index
    property Debug.TestCameraController view
    objectName: "cameraButton" + index
    width: 240
    text: modelData
    onClicked: view.press(index)
}
