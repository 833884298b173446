import QtQuick
import ui.slam

// The loader of the job configuration dialog: the dialog it loads reads its controller from
// it, its parent, as a component's objects do not name the ids of the file around them.
Loader {
    property SlamJobConfigController controller: null
}
