import QtQuick
import QtQuick.Controls

// The side panel's round tool button: a circle of `side`, filled while selected, with its
// tooltip below it.
AbstractButton {
    id: button

    property string tooltipText: ""
    property bool selected: false
    property real side: 50
    // The icon or image inside the circle.
    default property alias child: holder.data

    width: side
    height: side
    hoverEnabled: true

    background: Rectangle {
        radius: button.side / 2
        color: button.selected ? "#536DFE" : "transparent"
        border.width: 1
        border.color: button.selected ? "#536DFE" : "#66FFFFFF"
    }

    // Declared here rather than in place: the control's deferred content item takes no id.
    contentItem: holder
    Item {
        id: holder
    }

    ToolTip {
        objectName: "tooltip"
        parent: button
        visible: button.hovered && button.tooltipText !== ""
        text: button.tooltipText
        y: button.height + 4
        x: (button.width - implicitWidth) / 2
    }
}
