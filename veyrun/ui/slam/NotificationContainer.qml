import QtQuick
import Qt5Compat.GraphicalEffects

// The frosted card of the work page's panels: what lies behind blurred (sigma 5) under a
// translucent fill with corners of radius 25 and a soft shadow, the content clipped to the
// card. Where effects are not drawn (the software renderer) the fill alone shows, so a fill
// chosen for the content's colour keeps the content legible either way.
Item {
    id: card

    property int padding: 20
    // What lies behind the card; blurred when given.
    property Item backdrop: null
    // Light for dark content; a panel with white content lays a darker glass.
    property color fill: Qt.rgba(1, 1, 1, 0.82)
    default property alias content: contentArea.data

    implicitWidth: contentArea.childrenRect.width + 2 * padding
    implicitHeight: contentArea.childrenRect.height + 2 * padding

    Rectangle {
        id: cardShape
        anchors.fill: parent
        radius: 25
        visible: false
    }
    DropShadow {
        anchors.fill: cardShape
        source: cardShape
        radius: 16
        samples: 33
        verticalOffset: 4
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    ShaderEffectSource {
        id: behind
        sourceItem: card.backdrop
        sourceRect: card.backdrop ? card.mapToItem(card.backdrop, 0, 0, card.width, card.height)
                                  : Qt.rect(0, 0, 0, 0)
        visible: false
    }
    GaussianBlur {
        id: blurred
        anchors.fill: parent
        source: behind
        // Sigma 5: the radius covers about three sigmas.
        deviation: 5
        radius: 15
        samples: 31
        visible: false
    }
    OpacityMask {
        objectName: "notificationBlur"
        anchors.fill: parent
        visible: card.backdrop !== null
        source: blurred
        maskSource: cardShape
    }
    Rectangle {
        objectName: "notificationCard"
        anchors.fill: parent
        radius: 25
        color: card.fill
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.35)
        // The content keeps its padding off the rounded corners; a plain clip is enough.
        clip: true

        Item {
            id: contentArea
            anchors.fill: parent
            anchors.margins: card.padding
        }
    }
}
