import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import "../../ThemeColor.js" as ThemeColor
import widgets

// The server-add page: the module's header "custom" over the form. Opened through its route,
// it slides in from the right edge.
Rectangle {
    id: page

    property var routeArgument
    property int slideInMilliseconds: 0
    readonly property ServerAddFormState form: CorsPages.createServerAddForm(page)

    color: "white"

    // The form of this page; the CORS settings page's form is another one.
    component CorsSettingForm: Item {
        id: formView

        property ServerAddFormState form

        ColumnLayout {
            id: fields
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: formView.width - 2 * 20 * UiDimens.w
            spacing: 0

            SettingTextFieldItem {
                objectName: "serverLabelRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "serverLabelField"
                label: Kavo.S.label
                text: formView.form.labelText
                onEdited: (text) => formView.form.editLabel(text)
            }
            SettingTextFieldItem {
                objectName: "serverHostRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "serverHostField"
                label: Kavo.S.connectUrl
                text: formView.form.hostText
                onEdited: (text) => formView.form.editHost(text)
            }
            SettingTextFieldItem {
                id: portRow
                objectName: "serverPortRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "serverPortField"
                label: Kavo.S.connectPort
                text: formView.form.portText
                onEdited: (text) => formView.form.editPort(text)
                Component.onCompleted: portRow.field.inputMethodHints = Qt.ImhDigitsOnly
            }
        }

        Rectangle {
            anchors.top: fields.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20 * UiDimens.w
            radius: 8 * UiDimens.w
            color: ThemeColor.inputBackground

            ListView {
                id: servers
                objectName: "serverList"
                anchors.fill: parent
                anchors.margins: 10 * UiDimens.w
                clip: true
                spacing: 8 * UiDimens.w
                model: formView.form.servers
                delegate: Rectangle {
                    id: entry
                    required property int index
                    required property var modelData
                    objectName: "serverEntry"
                    width: servers.width
                    height: 52 * UiDimens.w
                    radius: 6 * UiDimens.w
                    color: "white"
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10 * UiDimens.w
                        width: parent.width - 20 * UiDimens.w - 44 * UiDimens.w
                        Text {
                            objectName: "serverEntryName"
                            width: parent.width
                            text: entry.modelData.name
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: 15 * UiDimens.sp
                            color: ThemeColor.textPrimary
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "serverEntryDetail"
                            width: parent.width
                            text: entry.modelData.detail
                            textFormat: Text.PlainText
                            font.pixelSize: 12 * UiDimens.sp
                            color: ThemeColor.textHint
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: formView.form.tapServer(entry.index)
                    }
                    ToolButton {
                        objectName: "serverEntryClose"
                        visible: formView.form.canDelete
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44 * UiDimens.w
                        height: 44 * UiDimens.w
                        text: "\u00d7"
                        onClicked: formView.form.askDelete(entry.index)
                    }
                }
            }
        }

        Rectangle {
            objectName: "serverAddCheck"
            readonly property bool enabled: formView.form.canAdd
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 30 * UiDimens.w
            width: 56 * UiDimens.w
            height: width
            radius: width / 2
            color: enabled ? ThemeColor.primary : ThemeColor.primaryDisabled
            Text {
                anchors.centerIn: parent
                text: "\u2713"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 26 * UiDimens.sp
            }
            MouseArea {
                anchors.fill: parent
                enabled: parent.enabled
                onClicked: {
                    formView.form.addServer()
                    formView.forceActiveFocus()
                }
            }
        }
    }

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.custom
    }

    CorsSettingForm {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        form: page.form
    }

    // The page's own slide from the right edge: the shell's stack shows pages at once.
    transform: Translate { id: slide }
    NumberAnimation {
        id: slideIn
        target: slide
        property: "x"
        from: page.width
        to: 0
        duration: page.slideInMilliseconds
        easing.type: Easing.InOutCubic
    }
    Component.onCompleted: if (slideInMilliseconds > 0) slideIn.start()
}
