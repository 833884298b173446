import QtQuick
import widgets
import "ThemeColor.js" as ThemeColor

// The module's page header: a dark band 44 units high with the back icon at the left, which
// closes the top route, and the title centred in white.
Rectangle {
    id: header

    property string title
    // The back icon closes the top route; a page that leaves some other way turns this off
    // and handles backTapped.
    property bool popsOnBack: true

    signal backTapped()

    implicitHeight: 44 * UiDimens.w
    color: ThemeColor.dark

    Text {
        objectName: "kavoHeaderTitle"
        anchors.centerIn: parent
        width: parent.width - 2 * 44 * UiDimens.w
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: header.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 15 * UiDimens.sp
    }

    Item {
        objectName: "kavoHeaderBack"
        width: 44 * UiDimens.w
        height: 44 * UiDimens.w
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter

        ReadingArrow {
            anchors.fill: parent
            source: Qt.resolvedUrl("../assets/images/icon_back.svg")
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                header.backTapped()
                if (header.popsOnBack)
                    Navigator.pop()
            }
        }
    }
}
