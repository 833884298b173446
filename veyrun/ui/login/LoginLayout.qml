import QtQuick
import widgets

// The frame of an account screen: the background picture over the whole screen, the back
// header, the app name and version at the top left, and at the bottom the white sheet with
// rounded top corners holding the screen's content.
Item {
    id: frame

    default property alias content: sheetContent.data
    // Absent (0) for sign-in, 1 for sign-up, 2 for the password screens.
    property int type: 0
    // A given sheet height wins over the arrangement's.
    property real sheetHeight: -1
    property string appName
    property string versionText
    readonly property bool tablet: !UiDimens.isPhone
    readonly property real computedSheetHeight: sheetHeight >= 0 ? sheetHeight
        : tablet ? (type === 1 ? 674 : type === 2 ? 543 : 627) * UiDimens.h
        : (type === 1 ? 558 : 538) * UiDimens.w

    Image {
        objectName: "loginBackground"
        anchors.fill: parent
        source: "images/loginbg.png"
        fillMode: Image.Stretch
    }

    PageHeader {
        objectName: "loginHeader"
        anchors.left: parent.left
        anchors.top: parent.top
        controller: ControlFactory.pageHeader(frame)
    }

    Row {
        objectName: "loginAppName"
        // Anchored, so a right-to-left language puts the name at the right.
        anchors.left: parent.left
        anchors.leftMargin: 20 * UiDimens.w
        y: 60 * UiDimens.w
        spacing: 0
        Text {
            objectName: "loginAppNameText"
            text: frame.appName + " "
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 32 * UiDimens.sp
            font.bold: true
        }
        Text {
            objectName: "loginVersionText"
            anchors.baseline: parent.children[0].baseline
            text: frame.versionText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14 * UiDimens.sp
        }
    }

    Rectangle {
        id: sheet
        objectName: "loginSheet"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.min(frame.computedSheetHeight, frame.height)
        radius: 20 * UiDimens.w
        color: "white"

        // Square lower corners under the rounded sheet.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: "white"
        }

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 24 * UiDimens.w
            contentWidth: width
            contentHeight: sheetContent.childrenRect.height + 24 * UiDimens.w
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: sheetContent
                width: parent.width
                height: childrenRect.height
            }
        }
    }
}
