import QtQuick
import widgets
import ui.slam

// The work page's status in portrait, under the header: the run state, the work time and the
// status items, one above the other at the right edge.
Column {
    id: column

    required property SlamStatusBarController status

    spacing: 8 * UiDimens.w
    SlamWorkState { anchors.right: parent.right; status: column.status }
    SlamWorkTime { anchors.right: parent.right; status: column.status }
    SlamStatusItems { anchors.right: parent.right; status: column.status; vertical: true }
}
