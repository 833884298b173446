import QtQuick
import widgets as Widgets

// A single-choice list with Cancel and Confirm, shown as its own dialog route.
Rectangle {
    id: list

    // The caller's dialog route closes on closeRoute(); confirmed() follows it.
    property var items: []
    property string value
    property bool phone: Widgets.UiDimens.isPhone
    property real screenWidth: Widgets.UiDimens.screenWidth
    property string cancelText: Widgets.ControlTexts.cancel
    property string confirmText: Widgets.ControlTexts.confirm
    // The selected text; starts as `value` and only taps change it.
    property string selectedText

    signal closeRoute()
    signal confirmed(string text)

    Component.onCompleted: selectedText = value

    readonly property real w: Widgets.UiDimens.w

    width: (phone ? screenWidth - 32 * w : 300 * w)
    implicitHeight: 300 * w
    radius: 10 * w
    color: "white"

    SelectorEntries {
        id: entries
        objectName: "selectorEntries"
        anchors.top: parent.top
        width: parent.width
        height: parent.height - 100 * list.w
        clip: true
        model: list.items
        selectedText: list.selectedText
        onPicked: text => list.selectedText = text
        delegate: SelectorItem {
            id: entry
            required property string modelData
            readonly property SelectorEntries view: ListView.view as SelectorEntries
            width: view ? view.width : 0
            text: modelData
            selected: view ? modelData === view.selectedText : false
            onTap: view.picked(modelData)
        }
    }

    Row {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 100 * list.w

        Item {
            width: parent.width / 2
            height: parent.height
            StyledButton {
                objectName: "selectorCancel"
                anchors.centerIn: parent
                buttonStyle: Widgets.AppStyles.cancelButtonStyle
                text: list.cancelText
                onClicked: list.closeRoute()
            }
        }
        Item {
            width: parent.width / 2
            height: parent.height
            StyledButton {
                objectName: "selectorConfirm"
                anchors.centerIn: parent
                buttonStyle: Widgets.AppStyles.activeButtonStyle
                text: list.confirmText
                onClicked: {
                    list.closeRoute()
                    list.confirmed(list.selectedText)
                }
            }
        }
    }
}
