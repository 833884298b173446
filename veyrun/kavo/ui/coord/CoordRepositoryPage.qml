import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// The point list ("Repository"): the count with the delete icon, the grid of the current
// project's points, "New" and "Exhibition point". The page's controller does the rest.
Rectangle {
    id: page

    property var routeArgument
    readonly property CoordRepositoryController controller: CoordPages.createRepository(page)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.menuCoordinateLibrary
    }

    Rectangle {
        id: band
        anchors.top: header.bottom
        width: parent.width
        height: 71 * UiDimens.w
        color: ThemeColor.background

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * UiDimens.w
            Text {
                objectName: "pointCount"
                text: page.controller.count
                font.bold: true
                font.pixelSize: 30 * UiDimens.sp
            }
            Text {
                anchors.baseline: parent.children[0].baseline
                text: Kavo.S.total
                textFormat: Text.PlainText
                color: ThemeColor.textSecondary
                font.pixelSize: 13 * UiDimens.sp
            }
        }
        Item {
            id: deleteIcon
            objectName: "deleteIcon"
            readonly property bool active: page.controller.canDelete
            anchors.right: parent.right
            anchors.rightMargin: 10 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * UiDimens.w
            height: 44 * UiDimens.w
            opacity: active ? 1 : 0.3
            Image {
                anchors.fill: parent
                anchors.margins: 10 * UiDimens.w
                source: "../../assets/images/icon_delete_coord.svg"
                sourceSize.width: width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
            }
            MouseArea {
                anchors.fill: parent
                enabled: deleteIcon.active
                onClicked: page.controller.deleteChecked()
            }
        }
    }

    DataGrid {
        id: grid
        objectName: "pointGrid"
        anchors.top: band.bottom
        anchors.bottom: buttons.top
        anchors.bottomMargin: 10 * UiDimens.w
        width: parent.width
        stateManager: page.controller.grid
        onLoaded: page.controller.gridLoaded()
    }

    RowLayout {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        spacing: 0
        CommonButton {
            objectName: "createButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: Kavo.S.create
            onPressed: page.controller.create()
        }
        CommonButton {
            objectName: "showPointButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: Kavo.S.showPoint
            enabled: page.controller.canShowPoints
            onPressed: page.controller.showOnMap()
        }
    }
}
