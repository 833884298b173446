import QtQuick
import QtQuick.Controls
import widgets
import slam.status_dialog

// The scrolling list of a status view's sections, its scroll bar always shown, 60 units of
// space after the last one; anything given as children follows the sections.
Flickable {
    id: list

    // The Controls row's values, from the view's controller.
    property string controlsMode
    property string speedLabel
    property MotorSpeedControl speed: null
    property string logLabel
    property bool logEnabled: false
    // The section maps the controller lays out.
    property var sections: []
    default property alias extraChildren: extras.data
    readonly property real scale: UiDimens.currentScale

    signal safetyClicked()
    signal logToggled(bool enabled)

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
            StatusInfoBlock { required property int index }
            // The list's values reach each block from here, outside the delegate.
            onItemAdded: (index, item) => {
                const block = item as StatusInfoBlock
                block.width = Qt.binding(() => column.width)
                block.section = Qt.binding(() => list.sections[index] || ({}))
                block.controlsMode = Qt.binding(() => list.controlsMode)
                block.speedLabel = Qt.binding(() => list.speedLabel)
                block.speed = Qt.binding(() => list.speed)
                block.logLabel = Qt.binding(() => list.logLabel)
                block.logEnabled = Qt.binding(() => list.logEnabled)
                block.safetyClicked.connect(list.safetyClicked)
                block.logToggled.connect(list.logToggled)
            }
        }
        Column {
            id: extras
            x: 20
            width: column.width - 40
            spacing: 8
        }
    }
}
