import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import widgets

// "File Export": the project and the content format, and the export button at the foot.
// The progress dialog opens from the controller on the export's start.
Rectangle {
    id: page

    property var routeArgument
    readonly property ProjectExportController controller: ProjectScreens.createExport(page)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.fileExport
    }

    ColumnLayout {
        anchors.top: header.bottom
        anchors.topMargin: 20 * UiDimens.w
        x: 20 * UiDimens.w
        width: page.width - 2 * 20 * UiDimens.w
        spacing: 0

        SettingSelectItem {
            objectName: "exportProjectRow"
            Layout.fillWidth: true
            label: Kavo.S.project
            value: page.controller.projectName
            onTapped: page.controller.chooseProject()
        }
        SettingSelectItem {
            objectName: "exportFormatRow"
            Layout.fillWidth: true
            label: Kavo.S.exportFormat
            value: page.controller.formatText
            onTapped: page.controller.chooseFormat()
        }
    }

    CommonButton {
        objectName: "exportButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: Kavo.S["export"]
        enabled: page.controller.canExport
        onPressed: page.controller.startExport()
    }
}
