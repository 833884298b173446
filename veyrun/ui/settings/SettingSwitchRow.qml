import QtQuick
import QtQuick.Controls
import widgets

// A row with a label and a switch; the switch shows `checked` as its owner says and reports a
// tap as the wish to turn it the other way.
Rectangle {
    id: row

    property string label
    property bool checked: false
    property bool switchEnabled: true

    signal toggled(bool on)

    width: parent ? parent.width : implicitWidth
    implicitHeight: 52 * UiDimens.w
    color: AppStyles.vyColorTextBg

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16 * UiDimens.w
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: AppStyles.standardFontSize
    }
    Switch {
        objectName: row.objectName + "_switch"
        anchors.right: parent.right
        anchors.rightMargin: 16 * UiDimens.w
        anchors.verticalCenter: parent.verticalCenter
        checkable: false
        checked: row.checked
        enabled: row.switchEnabled
        onClicked: row.toggled(!row.checked)
    }
}
