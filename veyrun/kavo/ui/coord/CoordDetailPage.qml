import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import widgets

// Point details: the 13 rows of the stored point, following its changes, over the photo
// thumbnail and "Modify".
Rectangle {
    id: page

    property var routeArgument
    property var arguments
    readonly property CoordDetailController controller: CoordPages.createDetail(page, page.arguments)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.coordDetail
    }

    DataGrid {
        objectName: "detailGrid"
        anchors.top: header.bottom
        anchors.bottom: bar.top
        width: parent.width
        scaleToWidth: true
        stateManager: page.controller.grid
        onLoaded: page.controller.gridLoaded()
    }

    RowLayout {
        id: bar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * UiDimens.w
        x: 10 * UiDimens.w
        width: parent.width - 2 * 10 * UiDimens.w
        height: 60 * UiDimens.w
        spacing: 0
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            PointPhotoView {
                anchors.centerIn: parent
                pointId: page.controller.pointId
            }
        }
        CommonButton {
            objectName: "modifyButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: Kavo.S.modified
            enabled: page.controller.canModify
            onPressed: page.controller.modify()
        }
    }
}
