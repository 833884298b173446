import QtQuick
import QtQuick.Controls

// A single-choice list with Cancel and Confirm, shown as its own dialog route.
Rectangle {
    id: list

    // The caller's dialog route closes on closeRoute(); confirmed() follows it.
    property var items: []
    property string value
    property bool phone: false
    property real screenWidth: parent ? parent.width : 0
    property string cancelText: "Cancel"
    property string confirmText: "Confirm"
    // The selected text; starts as `value` and only taps change it.
    property string selectedText

    signal closeRoute()
    signal confirmed(string text)

    Component.onCompleted: selectedText = value

    width: phone ? screenWidth - 32 : 300
    implicitHeight: 300
    radius: 10
    color: "white"

    ListView {
        id: entries
        objectName: "selectorEntries"
        anchors.top: parent.top
        width: parent.width
        height: parent.height - 100
        clip: true
        model: list.items
        delegate: SelectorItem {
            required property string modelData
            width: entries.width
            text: modelData
            selected: modelData === list.selectedText
            onTap: list.selectedText = modelData
        }
    }

    Row {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 100

        Item {
            width: parent.width / 2
            height: parent.height
            PlainTextButton {
                objectName: "selectorCancel"
                anchors.centerIn: parent
                text: list.cancelText
                tone: "#999999"
                onClicked: list.closeRoute()
            }
        }
        Item {
            width: parent.width / 2
            height: parent.height
            PlainTextButton {
                objectName: "selectorConfirm"
                anchors.centerIn: parent
                text: list.confirmText
                onClicked: {
                    list.closeRoute()
                    list.confirmed(list.selectedText)
                }
            }
        }
    }
}
