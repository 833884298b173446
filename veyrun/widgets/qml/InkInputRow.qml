import QtQuick
import QtQuick.Controls
import widgets as Widgets

// A settings row: the label at the left and, pushed to the right, a dark
// rounded input box that shows `trailing`; a tap on the box calls tap().
Item {
    id: inputRow

    property string label
    // The label's box width; below 0 the label takes its natural width.
    property real labelWidth: -1
    default property alias trailing: trailingHolder.data
    property bool phone: Widgets.UiDimens.isPhone

    readonly property real w: Widgets.UiDimens.w
    readonly property bool hasLabelWidth: labelWidth >= 0

    signal tap()

    implicitWidth: Widgets.UiDimens.screenWidth
    implicitHeight: 45 * w

    Text {
        id: labelText
        objectName: "inkInputLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: inputRow.hasLabelWidth ? inputRow.labelWidth : implicitWidth
        text: inputRow.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        // A text style map: color, fontSize.
        readonly property var style: Widgets.AppStyles.commonLabelStyle
        color: style.color
        font.pixelSize: style.fontSize
    }

    ItemDelegate {
        id: box
        objectName: "inkInputBox"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: inputRow.hasLabelWidth ? inputRow.width - inputRow.labelWidth
                                      : (inputRow.phone ? 260 * inputRow.w : Widgets.UiDimens.screenWidth - 300 * inputRow.w)
        height: 45 * inputRow.w
        padding: 0
        leftPadding: 20 * inputRow.w
        rightPadding: 14 * inputRow.w

        background: Rectangle {
            radius: 5 * inputRow.w
            color: "#FF1C2145"
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "white"
                opacity: box.down ? 0.1 : 0
            }
        }
        // A child taken as the content item: the trailing holder's id may not sit in a deferred
        // content item.
        contentItem: boxContent

        Item {
            id: boxContent
            Item {
                id: trailingHolder
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: childrenRect.height
            }
        }
        onClicked: inputRow.tap()
    }
}
