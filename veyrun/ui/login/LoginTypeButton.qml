import QtQuick
import QtQuick.Controls
import widgets

// The switch between phone and e-mail identification: its icon and label name the other mode.
Item {
    id: switcher

    property bool isByPhone: true
    property real fontSize: 15 * UiDimens.sp
    property string emailLabel
    property string phoneLabel
    signal tapped()

    implicitWidth: parent ? parent.width : row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 18 * UiDimens.w
            height: width
            source: switcher.isByPhone ? "images/by_email.png" : "images/by_phone.png"
        }
        AbstractButton {
            id: button
            objectName: "loginTypeButton"
            contentItem: Text {
                text: switcher.isByPhone ? switcher.emailLabel : switcher.phoneLabel
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: switcher.fontSize
            }
            onClicked: switcher.tapped()
        }
    }
}
