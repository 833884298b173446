import QtQuick
import QtQuick.Controls
import widgets
import ui.projectList

// The project list screen ("/projectList"): header with search and sync, the sign-in hint, the
// counted tabs over three pages of cards, the multi-select bar, and the screen's dialogs.
// Every decision is its ProjectListController's.
Rectangle {
    id: page

    readonly property ProjectListController view: ProjectPages.listView(page)
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    color: "#0f153e"
    focus: true
    // The back key never closes the screen; in multi-select mode it ends the mode.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            page.view.pressBack()
            event.accepted = true
        }
    }

    Image {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: (page.phone ? 120 : 150) * page.w
        source: "images/project_list_bg_top_odm.png"
        fillMode: Image.PreserveAspectCrop
    }

    Item {
        id: headerRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16 * page.w
        height: 40 * page.w

        Text {
            objectName: "projectListTitle"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: page.view.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 20 * UiDimens.sp
            font.bold: true
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16 * page.w
            enabled: !page.view.isSelecting
            Item {
                objectName: "projectSearchButton"
                width: 28 * page.w
                height: 28 * page.w
                property string toolTip: page.view.searchTip
                Image { anchors.fill: parent; source: "images/searchicon.png" }
                MouseArea {
                    id: searchArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: page.view.pressSearch()
                }
                ToolTip.visible: searchArea.containsMouse
                ToolTip.text: toolTip
            }
            Item {
                objectName: "projectSyncButton"
                width: 28 * page.w
                height: 28 * page.w
                property string toolTip: page.view.syncTip
                Image {
                    id: syncIcon
                    anchors.fill: parent
                    source: "images/sync_icon.png"
                    RotationAnimation on rotation {
                        running: page.view.isSyncing
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                        onStopped: syncIcon.rotation = 0
                    }
                }
                MouseArea {
                    id: syncArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: page.view.pressSync()
                }
                ToolTip.visible: syncArea.containsMouse
                ToolTip.text: toolTip
            }
        }
    }

    LoginTip {
        id: loginTip
        objectName: "projectLoginTip"
        visible: !page.view.hasLogin
        anchors.left: parent.left
        anchors.leftMargin: 16 * page.w
        anchors.top: headerRow.bottom
        text: page.view.loginTipText
        onTapped: page.view.openLogin()
    }

    ProjectListTabbar {
        id: tabbar
        objectName: "projectTabbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: headerRow.bottom
        anchors.topMargin: 28 * page.w
        anchors.leftMargin: page.phone ? 0 : 16 * page.w
        anchors.rightMargin: page.phone ? 0 : 16 * page.w
        controller: page.view
    }

    ListView {
        id: pager
        objectName: "projectPager"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabbar.bottom
        anchors.bottom: selectBar.visible ? selectBar.top : parent.bottom
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: page.view.canSwipe
        model: [page.view.allPage, page.view.nowDevicePage, page.view.localPage]
        property int reported: 0
        // The first page stands at the reading start: in a right-to-left layout it is the
        // rightmost, and the pages run leftwards from it.
        readonly property bool fromRight: effectiveLayoutDirection === Qt.RightToLeft
        // Where the pager stands, in pages from the first.
        function positionAt(x) {
            const along = (x - originX) / width
            return fromRight ? count - 1 - along : along
        }
        function contentXAt(position) {
            return originX + (fromRight ? count - 1 - position : position) * width
        }
        delegate: ProjectListList {
            required property int index
            required property var modelData
            objectName: "projectPage" + index
            width: ListView.view.width
            height: ListView.view.height
            cards: modelData as ProjectListListModel
        }
        onContentXChanged: {
            if (width <= 0) return
            const position = positionAt(contentX)
            const nearest = Math.round(position)
            if (nearest !== reported) {
                reported = nearest
                page.view.pageChanged(nearest, position)
            }
        }
        NumberAnimation {
            id: pagerAnimation
            target: pager
            property: "contentX"
            easing.type: Easing.InQuad
        }
        Connections {
            target: page.view
            function onAnimatePager(target, durationMs) {
                pagerAnimation.stop()
                pagerAnimation.to = pager.contentXAt(target)
                pagerAnimation.duration = durationMs
                pagerAnimation.start()
            }
        }
    }

    Rectangle {
        id: selectBar
        objectName: "projectSelectBar"
        visible: page.view.isSelecting
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 56 * page.w
        color: "#0a0f2c"

        Text {
            objectName: "selectCancel"
            anchors.left: parent.left
            anchors.leftMargin: 16 * page.w
            anchors.verticalCenter: parent.verticalCenter
            text: page.view.cancelText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15 * UiDimens.sp
            MouseArea { anchors.fill: parent; onClicked: page.view.cancelDeleteProject() }
        }
        Row {
            anchors.centerIn: parent
            spacing: 8 * page.w
            Image {
                objectName: "selectAll"
                width: 24 * page.w
                height: 24 * page.w
                source: page.view.select.isAllSelected ? "images/delete_device_select.png"
                                                       : "images/delete_device_unselect.png"
                MouseArea { anchors.fill: parent; onClicked: page.view.toggleSelectAll() }
            }
            Text {
                objectName: "selectCount"
                anchors.verticalCenter: parent.verticalCenter
                text: page.view.selectedText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15 * UiDimens.sp
            }
        }
        Image {
            objectName: "selectDelete"
            anchors.right: parent.right
            anchors.rightMargin: 16 * page.w
            anchors.verticalCenter: parent.verticalCenter
            width: 26 * page.w
            height: 26 * page.w
            source: "images/delete_device.png"
            opacity: page.view.canDeleteSelected ? 1 : 0.3
            MouseArea {
                anchors.fill: parent
                enabled: page.view.canDeleteSelected
                onClicked: page.view.deleteSelected()
            }
        }
    }

    ProjectOperationDialogs { operations: page.view.operations }

    ModelDialogLoader {
        readonly property ProjectSearchDialog model: page.view.searchDialog
        file: Qt.resolvedUrl("SearchProjectDialog.qml")
        onModelChanged: show(model)
        Component.onCompleted: show(model)
    }
    ModelDialogLoader {
        readonly property SyncProgressDialogModel model: page.view.syncDialog
        file: Qt.resolvedUrl("SyncProgressDialog.qml")
        modelName: "controller"
        onModelChanged: show(model)
        Component.onCompleted: show(model)
    }
    ModelDialogLoader {
        readonly property DownloadProgressDialogModel model: page.view.downloadDialog
        file: Qt.resolvedUrl("DownloadProgressDialog.qml")
        modelName: "controller"
        onModelChanged: show(model)
        Component.onCompleted: show(model)
    }
}
