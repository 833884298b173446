import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number

// The searchable country list: the search field and one entry per listed country. `model` is
// a CountrySearchListModel made for this opening; a tapped entry is picked on it.
Item {
    id: list

    required property CountrySearchListModel model
    property string searchPlaceholderText
    // The entry picked: the dialog or sheet around the list closes.
    signal tapped

    // A pick on the model, from an entry's tap, is the list's tap (the first value counts as a change).
    onModelChanged: if (model) model.picked.connect(() => tapped())

    implicitWidth: 360
    implicitHeight: 480

    TextField {
        id: search
        objectName: "intl_search_input_key"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        y: 8
        focus: false
        placeholderText: list.searchPlaceholderText
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextChanged: list.model.searchText = text
    }


    ListView {
        id: view
        objectName: "intl_country_list"
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: list.model
        boundsBehavior: Flickable.StopAtBounds

        delegate: ItemDelegate {
            id: entry
            required property int index
            required property string name
            required property string dialCode
            required property string itemKey
            required property url roundFlagSource

            objectName: itemKey
            width: ListView.view.width
            height: 60

            contentItem: Row {
                spacing: 16
                // The list's flag: a circular avatar, empty when the picture cannot be loaded.
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: "#e0e0e0"
                    Image {
                        anchors.fill: parent
                        source: entry.roundFlagSource
                        smooth: true
                        mipmap: true
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: entry.availableWidth - 56
                    Text {
                        width: parent.width
                        text: entry.name
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: entry.dialCode
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: "#757575"
                    }
                }
            }
            onClicked: entry.ListView.view.model.pick(entry.index)
        }
    }
}
