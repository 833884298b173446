import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import widgets

// A row of the user page: the label at the left, an optional element and a small grey
// forward arrow at the right, an optional divider below, on the page's dark row colour.
Column {
    id: row

    property string label
    property var textColor: undefined
    property bool showArrow: true
    property bool showDivider: false
    property real fontSize: 14 * UiDimens.sp
    default property alias rightWidget: rightHolder.data
    signal tapped()

    width: parent ? parent.width : implicitWidth

    AbstractButton {
        id: button
        objectName: "userPageRow"
        width: row.width
        padding: 16
        background: Rectangle {
            color: AppStyles.vyColorTextBg
            Rectangle {
                anchors.fill: parent
                color: "white"
                opacity: button.down ? 0.08 : 0
            }
        }
        // Declared as the button's child, not inline: the caller's element is placed through
        // an id, and ids inside a deferred contentItem would make it immediate.
        contentItem: content
        onClicked: row.tapped()

        RowLayout {
            id: content
            spacing: 0
            FlavorText {
                Layout.fillWidth: true
                text: row.label
                color: row.textColor !== undefined ? row.textColor : Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: row.fontSize
            }
            Item {
                id: rightHolder
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
            ReadingArrow {
                visible: row.showArrow
                implicitWidth: row.fontSize
                implicitHeight: row.fontSize
                forward: true
                color: "#999999"
            }
        }
    }
    VYDivider {
        visible: row.showDivider
        width: row.width
    }
}
