import QtQuick
import kavo.ui

// What the rows of a coordinate-system tab read from the tab they are in: the editor and the
// tab's place among the editor's tabs.
Flickable {
    property CoordSystemEditor editor
    property int tab
}
