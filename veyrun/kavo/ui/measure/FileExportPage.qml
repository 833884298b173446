import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import widgets

// A fixed form: three rows showing "84" and the export button, none of which acts yet.
Rectangle {
    id: page

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.fileExport
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: exportButton.top
        width: parent.width
        contentHeight: rows.implicitHeight + 20 * UiDimens.w + 60 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: page.width - 2 * 20 * UiDimens.w
            spacing: 0

            SettingSelectItem {
                objectName: "dataFileRow"
                Layout.fillWidth: true
                label: Kavo.S.dataFile
                value: "84"
            }
            SettingSelectItem {
                objectName: "fileFormatRow"
                Layout.fillWidth: true
                label: Kavo.S.fileFormat
                value: "84"
            }
            SettingSelectItem {
                objectName: "unitRow"
                Layout.fillWidth: true
                label: Kavo.S.unit
                value: "84"
            }
        }
    }

    CommonButton {
        id: exportButton
        objectName: "exportButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * UiDimens.w
        width: parent.width
        text: Kavo.S.export
    }
}
