import QtQuick
import widgets
import ui.slam

// The warning banner: the first current warning as a pulsing pill in its level's colour; a
// tap opens the note page with every warning. Nothing is drawn or tapped while there is none.
Item {
    id: banner

    // A SlamWaringController; the banner's owner opens and closes it.
    property SlamWaringController controller: null
    readonly property bool shown: controller !== null && controller.hasWaring
    // The item the note page covers; the window's content by default.
    property Item noteParent: banner.Window.contentItem

    implicitHeight: shown ? 50 * UiDimens.w + pill.height : 0
    visible: shown

    Rectangle {
        id: pill
        objectName: "waringPill"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 50 * UiDimens.w
        width: Math.min(parent.width, row.implicitWidth + 40 * UiDimens.w)
        height: Math.max(50 * UiDimens.w, row.implicitHeight + 12 * UiDimens.w)
        radius: 25 * UiDimens.w
        color: banner.controller ? banner.controller.firstColor : "transparent"

        SequentialAnimation on opacity {
            running: banner.shown
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 0.5; duration: 1000 }
            NumberAnimation { from: 0.5; to: 1.0; duration: 1000 }
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8 * UiDimens.w
            Text {
                objectName: "waringTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, banner.width - 90 * UiDimens.w)
                color: "white"
                font.bold: true
                font.pixelSize: 22 * UiDimens.sp
                elide: Text.ElideRight
                // Our own spans are rich; texts from the scanner stay plain.
                textFormat: banner.controller && banner.controller.firstTitleRich ? Text.RichText
                                                                                  : Text.PlainText
                text: banner.controller ? banner.controller.firstTitle : ""
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "images/icon_more.svg"
                width: 22 * UiDimens.w
                height: 22 * UiDimens.w
                sourceSize.width: 48
                sourceSize.height: 48
            }
        }

        MouseArea {
            objectName: "waringPillTap"
            anchors.fill: parent
            enabled: banner.shown
            onClicked: noteComponent.createObject(banner.noteParent, {controller: banner.controller})
        }
    }

    Component {
        id: noteComponent
        WaringNote {}
    }
}
