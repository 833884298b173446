import QtQuick
import QtQuick.Controls
import widgets

// The scrolling list of a status view's sections, its scroll bar always shown, 60 units of
// space after the last one; anything given as children follows the sections.
Flickable {
    id: list

    property var view
    property var sections: []
    default property alias extraChildren: extras.data
    readonly property real scale: UiDimens.currentScale

    signal safetyClicked()

    clip: true
    contentWidth: width
    contentHeight: column.height
    boundsBehavior: Flickable.DragOverBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

    Column {
        id: column
        width: list.width
        bottomPadding: 60 * list.scale

        // By count, so that a refresh updates the sections in place and the list keeps its
        // scroll position.
        Repeater {
            model: list.sections.length
            StatusInfoBlock {
                width: column.width
                section: list.sections[index] || ({})
                controls: controlsComponent
                onSafetyClicked: list.safetyClicked()
            }
        }
        Column {
            id: extras
            x: 20
            width: column.width - 40
            spacing: 8
        }
    }

    Component {
        id: controlsComponent
        StatusControls { view: list.view }
    }
}
