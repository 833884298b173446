import QtQuick
import ui.debug as Debug

// The command page's items, each given the page's controller.
Column {
    id: commands
    property Debug.DebugSlamGen2Controller view
    spacing: 4

    Repeater {
        model: commands.view ? commands.view.commandItems : []
        delegate: CommandItem {
            width: parent ? parent.width : 0
        }
        onItemAdded: (index, item) => { (item as CommandItem).view = commands.view }
    }
}
