import QtQuick
import Veyrun.L10n
import widgets
import ui.projectDetail
import ui.projectList

// The detail page of one record: title, the basic rows and the file list section; side by side
// in the tablet layout. Pushed without a route name, with the record's id.
Rectangle {
    id: page

    property string projectId
    readonly property ProjectDetailModel view: ProjectPages.detailView(page, projectId)
    readonly property ProjectFileListController files: ProjectPages.fileListView(page, view)
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    color: "#0f153e"

    Column {
        id: left
        anchors.left: parent.left
        anchors.top: parent.top
        width: page.phone ? page.width : 420 * page.w
        spacing: 10 * page.w

        PageHeader {
            controller: ControlFactory.pageHeader(page)
            width: parent.width
        }
        TextEdit {
            objectName: "detailTitle"
            x: 16 * page.w
            width: parent.width - 32 * page.w
            text: page.view.title
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: "white"
            font.pixelSize: 24 * UiDimens.sp
        }
        Rectangle {
            objectName: "detailBasic"
            x: page.phone ? 0 : 16 * page.w
            width: parent.width - (page.phone ? 0 : 32 * page.w)
            height: basic.implicitHeight + 32 * page.w
            radius: 16 * page.w
            gradient: Gradient {
                GradientStop { position: 0; color: page.phone ? "#24357e" : "#141c4c" }
                GradientStop { position: 1; color: page.phone ? "#0f153e" : "#141c4c" }
            }
            Column {
                id: basic
                x: 16 * page.w
                y: 16 * page.w
                width: parent.width - 32 * page.w
                spacing: 8 * page.w
                Text {
                    objectName: "detailBasicTitle"
                    // Across the box: an Arabic heading stands at its right.
                    width: parent.width
                    text: S.projectDetailInfoBasic
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 18 * UiDimens.sp
                }
                Repeater {
                    model: page.view.values
                    LabelValueText {
                        required property int index
                        required property string modelData
                        objectName: "detailRow" + index
                        isFull: true
                        width: parent.width
                        // From the live catalogue, so a language switch turns them at once.
                        label: [S.projectDetailInfoBasicDeviceSn,
                            S.projectDetailInfoBasicDeviceProjectId,
                            S.projectDetailInfoBasicDeviceSortieId,
                            S.projectDetailInfoBasicDeviceTime][index]
                        value: modelData
                    }
                }
            }
        }
        Loader {
            objectName: "detailFilesBelow"
            active: page.phone && page.files !== null
            x: 16 * page.w
            width: parent.width - 32 * page.w
            // The section is built with its controller, which it requires.
            Component.onCompleted: setSource(Qt.resolvedUrl("ProjectFileListView.qml"),
                                             {"controller": page.files})
        }
    }
    Loader {
        objectName: "detailFilesBeside"
        active: !page.phone && page.files !== null
        anchors.left: left.right
        anchors.leftMargin: 16 * page.w
        anchors.right: parent.right
        anchors.rightMargin: 16 * page.w
        y: 115 * page.w
        Component.onCompleted: setSource(Qt.resolvedUrl("ProjectFileListView.qml"),
                                         {"controller": page.files})
    }
}
