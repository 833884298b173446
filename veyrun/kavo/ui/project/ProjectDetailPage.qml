import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import widgets

// "Project Details": the project's rows, its coordinate system, and making it current.
Rectangle {
    id: page

    property var routeArgument
    property var projectId
    readonly property ProjectDetailController controller: ProjectScreens.createDetail(page, projectId)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.projectDetails
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: applyButton.top
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: page.width - 2 * 20 * UiDimens.w
            spacing: 0

            SettingTextItem {
                objectName: "detailNameRow"
                Layout.fillWidth: true
                label: Kavo.S.projectName
                value: page.controller.projectName
            }
            SettingTextItem {
                objectName: "detailWorkerRow"
                Layout.fillWidth: true
                label: Kavo.S.operator
                value: page.controller.workerName
            }
            SettingTextItem {
                objectName: "detailNoteRow"
                Layout.fillWidth: true
                label: Kavo.S.note
                value: page.controller.description
            }
            SettingTextItem {
                objectName: "detailDateRow"
                Layout.fillWidth: true
                label: Kavo.S.creationDate
                value: page.controller.createdAt
            }
            SettingButtonItem {
                objectName: "coordinateSystemRow"
                Layout.fillWidth: true
                title: Kavo.S.coordinateSystem
                onTapped: page.controller.openCoordinateSystem()
            }
            Item { Layout.preferredHeight: 60 * UiDimens.w }
        }
    }

    CommonButton {
        id: applyButton
        objectName: "applyButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: page.controller.applyText
        enabled: page.controller.canApply
        onPressed: page.controller.apply()
    }
}
