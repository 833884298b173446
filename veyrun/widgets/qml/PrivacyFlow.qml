import QtQuick

// The consent summary as plain Text pieces in a Flow; link pieces are tappable.
Flow {
    id: flow

    property alias tokens: pieces.model
    signal linkTapped(string key)

    Repeater {
        id: pieces

        delegate: PrivacyToken {}
        onItemAdded: (index, item) => (item as PrivacyToken).tapped.connect(flow.linkTapped)
    }
}
