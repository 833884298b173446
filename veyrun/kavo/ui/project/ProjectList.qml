import QtQuick
import kavo.ui
import widgets

// The project rows of the list page, room for the last one under the list's end; a row's
// taps go to the list's controller.
ListView {
    property ProjectListController controller

    clip: true
    model: controller ? controller.rows : null
    footer: Item {
        width: ListView.view ? ListView.view.width : 0
        height: 40 * UiDimens.w
    }
    delegate: ProjectListItem {
        readonly property ProjectList owner: ListView.view as ProjectList
        width: owner ? owner.width : 0
        objectName: "projectRow" + index
        onOpened: owner.controller.open(index)
        onToggled: owner.controller.toggleCheck(index)
    }
}
