import QtQuick
import ui.slam

// The loader of a part of the work page that is made only while it shows. The page hands the
// part's inputs to the loader, and the part reads them from its parent, the loader: a
// component's objects do not name the ids of the file around them.
Loader {
    property SlamPageState slam: null
    property SlamDevice device
    property real headerHeight: 0
    property bool wide: false
    property Item backdrop: null
}
