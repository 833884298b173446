import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import "../../ThemeColor.js" as ThemeColor
import widgets

// The CORS settings form: the status line, the caster, its address, the account, the mount
// point of the chosen mode and "save" at the foot. It lays out and binds only.
Item {
    id: formView

    property CorsSettingFormState form
    readonly property string images: "../../../assets/images/"

    Flickable {
        anchors.top: parent.top
        anchors.bottom: saveButton.top
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: formView.width - 2 * 20 * UiDimens.w
            spacing: 0

            Rectangle {
                objectName: "corsStatusRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 40 * UiDimens.w
                Layout.bottomMargin: 20 * UiDimens.w
                radius: 8 * UiDimens.w
                color: ThemeColor.inputBackground
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12 * UiDimens.w
                    spacing: 8 * UiDimens.w
                    Rectangle {
                        objectName: "corsStatusDot"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10 * UiDimens.w
                        height: width
                        radius: width / 2
                        color: formView.form.status.hasError ? "red" : ThemeColor.positive
                    }
                    Text {
                        objectName: "corsStatusText"
                        text: formView.form.status.statusText
                        textFormat: Text.PlainText
                        color: ThemeColor.textPrimary
                        font.pixelSize: 14 * UiDimens.sp
                    }
                }
            }

            SettingDropdownItem {
                objectName: "corsServerRow"
                Layout.fillWidth: true
                label: Kavo.S.connectServer
                items: formView.form.serverItems
                valueText: formView.form.currentServerName
                onChosen: (value) => formView.form.chooseServer(value)
            }
            SettingTextItem {
                objectName: "corsAddressRow"
                Layout.fillWidth: true
                label: Kavo.S.connectUrl
                value: formView.form.addressText
            }
            SettingTextFieldItem {
                objectName: "corsUsernameRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "corsUsernameField"
                label: Kavo.S.username
                hint: formView.form.accountHint
                text: formView.form.usernameText
                onEdited: (text) => formView.form.editUsername(text)
            }
            SettingTextFieldItem {
                objectName: "corsPasswordRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "corsPasswordField"
                label: Kavo.S.password
                hint: formView.form.accountHint
                obscureText: true
                text: formView.form.passwordText
                onEdited: (text) => formView.form.editPassword(text)
            }
            SettingLabel {
                objectName: "corsMountPointCaption"
                text: Kavo.S.mountPoint
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                RadioButton {
                    objectName: "corsModeAuto"
                    text: Kavo.S.automatic
                    checked: !formView.form.manualMode
                    onToggled: if (checked) formView.form.chooseMode(false)
                }
                Item { Layout.preferredWidth: 20 * UiDimens.w }
                RadioButton {
                    objectName: "corsModeManual"
                    text: Kavo.S.manual
                    checked: formView.form.manualMode
                    onToggled: if (checked) formView.form.chooseMode(true)
                }
            }
            SettingTextFieldItem {
                objectName: "corsMountPointRow"
                visible: formView.form.manualMode
                Layout.fillWidth: true
                fieldName: "corsMountPointField"
                text: formView.form.mountPointText
                onEdited: (text) => formView.form.editMountPoint(text)

                ToolButton {
                    objectName: "corsHistoryButton"
                    width: 44 * UiDimens.w
                    height: 44 * UiDimens.w
                    text: "\u2630"
                    onClicked: {
                        formView.forceActiveFocus()
                        formView.form.openHistory()
                    }
                }
            }
            SettingSelectItem {
                objectName: "corsMountPointSelect"
                visible: !formView.form.manualMode
                Layout.fillWidth: true
                value: formView.form.selectedMountPoint
                onTapped: formView.form.tapSelect()

                ToolButton {
                    id: refresh
                    objectName: "corsRefreshButton"
                    width: 44 * UiDimens.w
                    height: 44 * UiDimens.w
                    enabled: !formView.form.isGetting
                    opacity: enabled ? 1 : 0.4
                    onClicked: {
                        formView.forceActiveFocus()
                        formView.form.refresh()
                    }
                    contentItem: Item {
                        Image {
                            objectName: "corsRefreshProgress"
                            anchors.centerIn: parent
                            width: 24 * UiDimens.w
                            height: width
                            visible: formView.form.isGetting
                            source: formView.images + "ic_progress.svg"
                            sourceSize.width: width
                            sourceSize.height: height
                            RotationAnimator on rotation {
                                from: 0
                                to: 360
                                duration: 800
                                loops: Animation.Infinite
                                running: formView.form.isGetting
                            }
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: !formView.form.isGetting
                            text: "\u27F3"
                            textFormat: Text.PlainText
                            color: ThemeColor.primary
                            font.pixelSize: 22 * UiDimens.sp
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 20 * UiDimens.w }
        }
    }

    CommonButton {
        id: saveButton
        objectName: "corsSaveButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: Kavo.S.save
        enabled: formView.form.canSave
        onPressed: {
            formView.form.save()
            formView.forceActiveFocus()
        }
    }
}
