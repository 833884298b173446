import QtQuick
import kavo.ui
import widgets
import "../ThemeColor.js" as ThemeColor

// A row that opens a choice elsewhere: the value with an arrow at the box's end, grey and
// without action while disabled; `trailing` items follow the box.
SettingItem {
    id: row

    property string value
    property bool enabled: true
    default property alias trailing: trailingRow.data

    signal tapped()

    SettingItemSubContainer {
        InkWellButton {
            objectName: "settingSelectBox"
            anchors.fill: parent
            enabled: row.enabled
            onTapped: row.tapped()
            Item {
                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
            }
        }
        Text {
            objectName: "settingSelectValue"
            anchors.left: parent.left
            anchors.leftMargin: 12 * UiDimens.w
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: row.value
            textFormat: Text.PlainText
            color: row.enabled ? ThemeColor.textPrimary : ThemeColor.textHint
            font.pixelSize: 14 * UiDimens.sp
        }
        ReadingArrow {
            id: arrow
            objectName: "settingSelectArrow"
            anchors.right: parent.right
            anchors.rightMargin: 8 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            width: 16 * UiDimens.w
            height: 16 * UiDimens.w
            forward: true
            source: Qt.resolvedUrl("../../assets/images/icon_select_right.svg")
        }
    }
    Row { id: trailingRow; spacing: 4 * UiDimens.w }
}
