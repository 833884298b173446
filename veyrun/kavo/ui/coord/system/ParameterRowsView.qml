import QtQuick
import kavo.ui
import widgets

// One tab of the coordinate-system editor: its rows as settings rows, by kind. A row whose
// text the controller replaces comes as a new row; otherwise a field keeps what is typed.
ParameterTab {
    id: view

    property ParameterRows rows

    contentHeight: column.implicitHeight + 2 * 20 * UiDimens.w + 60 * UiDimens.w
    clip: true

    // A positioner, not a layout: the rows are replaced while a tab is hidden, and the layout
    // engine kept a replaced row and read it after it was gone (a crash on the next tab switch).
    Column {
        id: column
        objectName: "parameterRows"
        x: 20 * UiDimens.w
        y: 20 * UiDimens.w
        width: view.width - 2 * 20 * UiDimens.w
        spacing: 0

        Repeater {
            model: view.rows
            ParameterRowSlot {}
        }
    }
}
