import QtQuick
import Veyrun.L10n
import widgets
import ui.settings

// The country-code form of a quillon or tormund: the country row, the hint and Save, which
// takes taps only after a change, over an AreaCodeController.
Item {
    id: root
    objectName: "areaCodeForm"

    // The AreaCodeController; none while the services are not up.
    property AreaCodeController form
    readonly property real w: UiDimens.w
    readonly property real inset: (UiDimens.isPhone ? 15 : 0) * w
    readonly property bool changed: root.form ? root.form.updated : false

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
                objectName: "areaCountryRow"
                width: parent.width
                labelWidth: 110 * root.w
                label: S.settingsPageWifiSettingsCountry
                onTap: if (root.form) countryPicker.show(SettingsPages.countryPicker(root.form,
                                                                                  countryPicker))
                SettingInputValue {
                    objectName: "areaCountry"
                    text: root.form ? root.form.countryText : ""
                    placeholder: S.settingsPageWifiSettingsCountryInput
                }
            }
            Text {
                objectName: "areaHint"
                width: parent.width
                text: S.settingsPageAreaCodeHint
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
            objectName: "areaSave"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * root.inset, 300 * root.w)
            enabled: root.changed
            buttonStyle: AppStyles.activeButtonStyle
            text: S.save
            onClicked: root.form.save()
        }
    }

    CountryPickerDialog {
        id: countryPicker
        onDismissed: root.form.pickCountry("")
    }
    UnsavedDialog {
        anchors.fill: parent
        visible: root.form ? root.form.unsavedShown : false
        showIgnore: root.form ? root.form.unsavedShowsIgnore : false
        onSave: root.form.unsavedSave()
        onIgnore: root.form.unsavedIgnore()
    }
}
