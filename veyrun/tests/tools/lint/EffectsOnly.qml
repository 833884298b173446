import QtQuick
import Qt5Compat.GraphicalEffects

// Clean but for what the effects package says about itself.
Item {
    id: root
    FastBlur { anchors.fill: parent; source: root; radius: 8 }
}
