import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import Kavo.L10n as Kavo
import kavo.ui
import ui.settings.rtk
import widgets

// A scanner's RTK settings: the title bar with the data icon, the scanner's own NTRIP state,
// the caster, its account and mount point, and "save" fixed at the foot. Lays out and binds.
Rectangle {
    id: page
    objectName: "rtkSettingsPage"

    required property SlamDevice device
    readonly property CorsSettingFormState form: RtkSettingsPages.form(page.device, page)
    readonly property RtkNtripStatusController status:
        page.form ? page.form.status as RtkNtripStatusController : null
    readonly property string images: "../../../kavo/assets/images/"

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: S.settingsPageDeviceRtk
        popsOnBack: false
        onBackTapped: RtkSettingsPages.back()

        ToolButton {
            objectName: "rtkDataButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * UiDimens.w
            height: 44 * UiDimens.w
            text: "\u2263"
            font.pixelSize: 22 * UiDimens.sp
            palette.buttonText: "white"
            onClicked: SlamRtkDataPages.open(page.device)
        }
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: saveButton.top
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true
        visible: page.form !== null

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: page.width - 2 * 20 * UiDimens.w
            spacing: 0

            SettingLabel {
                objectName: "rtkStateCaption"
                text: S.deviceModelState
            }
            Rectangle {
                objectName: "rtkStatusPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: statusRows.implicitHeight + 2 * 12 * UiDimens.w
                Layout.bottomMargin: 20 * UiDimens.w
                radius: 8 * UiDimens.w
                color: ThemeColor.inputBackground
                visible: page.status !== null

                ColumnLayout {
                    id: statusRows
                    x: 12 * UiDimens.w
                    y: 12 * UiDimens.w
                    width: parent.width - 2 * 12 * UiDimens.w
                    spacing: 6 * UiDimens.w

                    Text {
                        objectName: "rtkStatusAddress"
                        text: Kavo.S.connectUrl + ": " + (page.status ? page.status.serverAddress : "")
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * UiDimens.sp
                    }
                    Text {
                        objectName: "rtkStatusUsername"
                        text: Kavo.S.username + ": " + (page.status ? page.status.username : "")
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * UiDimens.sp
                    }
                    Text {
                        objectName: "rtkStatusMountPoint"
                        text: Kavo.S.mountPoint + ": " + (page.status ? page.status.mountPoint : "")
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * UiDimens.sp
                    }
                    RowLayout {
                        spacing: 8 * UiDimens.w
                        Text {
                            text: S.slamSettingsRtkRTCM + ":"
                            textFormat: Text.PlainText
                            font.pixelSize: 14 * UiDimens.sp
                        }
                        Rectangle {
                            objectName: "rtkStatusRtcm"
                            readonly property bool warning: page.status !== null && page.status.rtcmTimeout
                            implicitWidth: rtcmText.implicitWidth + 12 * UiDimens.w
                            implicitHeight: rtcmText.implicitHeight + 4 * UiDimens.w
                            radius: 4 * UiDimens.w
                            color: "transparent"
                            border.width: warning ? 1 : 0
                            border.color: "orange"
                            Text {
                                id: rtcmText
                                objectName: "rtkStatusRtcmText"
                                anchors.centerIn: parent
                                text: parent.warning ? S.slamSettingsRtkRTCMReceiveTimeout
                                                     : S.slamSettingsRtkRTCMReceiveNormal
                                textFormat: Text.PlainText
                                color: parent.warning ? "orange" : ThemeColor.textPrimary
                                font.pixelSize: 14 * UiDimens.sp
                            }
                        }
                    }
                    Text {
                        objectName: "rtkStatusAccountError"
                        visible: page.status !== null && page.status.nTripError
                        text: S.slamSettingsRtkAccountError
                        textFormat: Text.PlainText
                        color: "orange"
                        font.pixelSize: 14 * UiDimens.sp
                    }
                }
            }

            SettingDropdownItem {
                objectName: "rtkServerRow"
                Layout.fillWidth: true
                label: Kavo.S.connectServer
                items: page.form ? page.form.serverItems : []
                valueText: page.form ? page.form.currentServerName : ""
                onChosen: (value) => page.form.chooseServer(value)
            }
            SettingTextItem {
                objectName: "rtkAddressRow"
                Layout.fillWidth: true
                value: page.form ? page.form.addressText : ""
            }
            SettingTextFieldItem {
                objectName: "rtkUsernameRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "rtkUsernameField"
                label: Kavo.S.username
                hint: page.form ? page.form.accountHint : ""
                text: page.form ? page.form.usernameText : ""
                onEdited: (text) => page.form.editUsername(text)
            }
            SettingTextFieldItem {
                objectName: "rtkPasswordRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "rtkPasswordField"
                label: Kavo.S.password
                hint: page.form ? page.form.accountHint : ""
                obscureText: true
                text: page.form ? page.form.passwordText : ""
                onEdited: (text) => page.form.editPassword(text)
            }
            SettingLabel {
                objectName: "rtkMountPointCaption"
                text: Kavo.S.mountPoint
            }
            SettingSelectItem {
                objectName: "rtkMountPointRow"
                Layout.fillWidth: true
                value: page.form ? page.form.mountPoint : ""
                onTapped: {
                    page.forceActiveFocus()
                    page.form.tapMountPoint()
                }

                ToolButton {
                    objectName: "rtkRefreshButton"
                    width: 44 * UiDimens.w
                    height: 44 * UiDimens.w
                    enabled: page.form !== null && !page.form.isGetting
                    opacity: enabled ? 1 : 0.4
                    onClicked: {
                        page.forceActiveFocus()
                        page.form.refresh()
                    }
                    contentItem: Item {
                        Image {
                            objectName: "rtkRefreshProgress"
                            anchors.centerIn: parent
                            width: 24 * UiDimens.w
                            height: width
                            visible: page.form !== null && page.form.isGetting
                            source: page.images + "ic_progress.svg"
                            sourceSize.width: width
                            sourceSize.height: height
                            RotationAnimator on rotation {
                                from: 0
                                to: 360
                                duration: 800
                                loops: Animation.Infinite
                                running: page.form !== null && page.form.isGetting
                            }
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: page.form === null || !page.form.isGetting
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
        objectName: "rtkSaveButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * 20 * UiDimens.w
        text: Kavo.S.save
        enabled: page.form !== null && page.form.canSave
        onPressed: {
            page.form.save()
            page.forceActiveFocus()
        }
    }
}
