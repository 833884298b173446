import QtQuick
import QtQuick.Controls
import ui.home
import widgets

// The home without any known scanner: the background picture, a gradient over its lower half
// and the "Add Now" button, centred on a phone and at the right edge on a tablet.
Item {
    id: empty

    required property DeviceHomeView home
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    Image {
        objectName: "noDeviceBackground"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: empty.phone ? parent.height : implicitHeight * width / Math.max(1, implicitWidth)
        source: empty.phone ? "images/mainbg.png" : "../../app/qml/images/home_bg_main_pad.png"
        fillMode: empty.phone ? Image.PreserveAspectCrop : Image.PreserveAspectFit
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: "black" }
        }
    }

    Button {
        id: addNow
        objectName: "addNowButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (empty.phone ? 80 : 60) * empty.w
        anchors.horizontalCenter: empty.phone ? parent.horizontalCenter : undefined
        anchors.right: empty.phone ? undefined : parent.right
        width: (empty.phone ? 220 : 200) * empty.w
        height: 48 * empty.w
        onClicked: empty.home.openAddDevice()
        contentItem: Text {
            text: empty.home.addNowText
            textFormat: Text.PlainText
            color: "black"
            font.pixelSize: 16 * empty.w
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: "white"
            radius: height / 2
            // A tablet's button is rounded on its left side only.
            Rectangle {
                visible: !empty.phone
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.radius
                color: parent.color
            }
        }
    }
}
