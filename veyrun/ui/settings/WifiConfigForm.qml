import QtQuick
import Veyrun.L10n
import widgets
import ui.settings

// The Wi-Fi form of a pellar or sorvik: the country and band rows, the hint and Save, over a
// WifiConfigController that decides everything.
Item {
    id: root
    objectName: "wifiConfigForm"

    // The WifiConfigController; none while the services are not up.
    property WifiConfigController form
    readonly property real w: UiDimens.w
    readonly property real inset: (UiDimens.isPhone ? 15 : 0) * w

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: saveBar.height
        contentHeight: rows.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            x: root.inset
            width: root.width - 2 * root.inset
            spacing: 16 * root.w

            InkInputRow {
                objectName: "wifiCountryRow"
                width: parent.width
                labelWidth: 110 * root.w
                label: S.settingsPageWifiSettingsCountry
                onTap: if (root.form) countryPicker.show(SettingsPages.countryPicker(root.form,
                                                                                  countryPicker))
                SettingInputValue {
                    objectName: "wifiCountry"
                    text: root.form ? root.form.countryText : ""
                    placeholder: S.settingsPageWifiSettingsCountryInput
                }
            }
            InkInputRow {
                objectName: "wifiBandRow"
                width: parent.width
                labelWidth: 110 * root.w
                label: S.settingsPageWifiSettingsMode
                // A fixed band takes no tap.
                onTap: if (root.form && !root.form.bandLocked) bandPicker.visible = true
                SettingInputValue {
                    objectName: "wifiBand"
                    text: root.form ? root.form.bandText : ""
                    placeholder: S.settingsPageWifiSettingsModeInput
                    showArrow: root.form ? !root.form.bandLocked : true
                }
            }
            Text {
                objectName: "wifiHint"
                width: parent.width
                text: root.form ? root.form.hintText : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 13 * UiDimens.sp
            }
        }
    }

    Item {
        id: saveBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 80 * root.w
        StyledButton {
            objectName: "wifiSave"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * root.inset, 300 * root.w)
            buttonStyle: AppStyles.activeButtonStyle
            text: S.save
            onClicked: if (root.form) root.form.save()
        }
    }

    CountryPickerDialog {
        id: countryPicker
        onDismissed: root.form.pickCountry("")
    }
    BandPicker {
        id: bandPicker
        anchors.fill: parent
        form: root.form
    }
    UnsavedDialog {
        anchors.fill: parent
        visible: root.form ? root.form.unsavedShown : false
        showIgnore: root.form ? root.form.unsavedShowsIgnore : false
        onSave: root.form.unsavedSave()
        onIgnore: root.form.unsavedIgnore()
    }
}
