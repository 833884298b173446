import QtQuick
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// Slide to confirm: a knob 50 units wide dragged from the left end of a stadium track to
// the right end. Released short of the end it springs back over 250 ms; at the end it calls
// `unlock` once and stays. The arithmetic is the C++ state's.
Item {
    id: control

    property string text
    readonly property alias state: knobState
    readonly property alias springBack: springBack

    signal unlock()

    implicitHeight: knobState.blockSize

    GestureUnlockState {
        id: knobState
        blockSize: 50 * UiDimens.w
        onUnlocked: control.unlock()
    }

    Rectangle {
        objectName: "gestureTrack"
        anchors.fill: parent
        radius: height / 2
        color: "#E6E9F2"
        border.color: "#D5D9E6"
    }
    Rectangle {
        objectName: "gestureFill"
        height: parent.height
        width: knobState.knobPosition + knobState.blockSize
        radius: height / 2
        color: ThemeColor.primary
        opacity: 0.3
    }
    Text {
        anchors.centerIn: parent
        text: control.text
        textFormat: Text.PlainText
        color: ThemeColor.primary
        font.pixelSize: 14 * UiDimens.sp
    }
    Rectangle {
        objectName: "gestureKnob"
        x: knobState.knobPosition
        width: knobState.blockSize
        height: knobState.blockSize
        radius: width / 2
        color: "white"
        border.color: "#D5D9E6"
    }

    NumberAnimation {
        id: springBack
        target: knobState
        property: "dragOffset"
        to: 0
        duration: 250
        easing.type: Easing.Linear
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => {
            springBack.stop()
            knobState.press(mouse.x, control.width)
        }
        onPositionChanged: (mouse) => knobState.drag(mouse.x)
        onReleased: {
            if (knobState.release() === GestureUnlockState.SpringBack) {
                springBack.from = knobState.dragOffset
                springBack.start()
            }
        }
    }
}
