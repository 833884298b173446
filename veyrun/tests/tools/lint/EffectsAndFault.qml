import QtQuick
import Qt5Compat.GraphicalEffects

// The same, with a fault of its own that the lint must still report.
Item {
    id: root
    FastBlur { anchors.fill: parent; source: root; radius: undefinedRadius }
}
