import QtQuick
import QtQuick.Controls
import Qt.labs.lottieqt
import Veyrun.L10n
import widgets
import ui.slam
import ui.settings as DeviceSettings

// The work page of one scanner, the route "/slam": the stand-by page or the working view, the
// job overlay, the status column, the warning banner and the header; the device-status dialog
// and the settings menu over them. The page's state is made when the page is and goes with it.
Item {
    id: page
    objectName: "slamPage"

    // The scanner, and the key every work page gets (a handle of the route's, opaque here).
    property SlamDevice device
    property var pageKey: null

    property SlamPageState slam: null
    property SlamWaringController waring: null
    property SlamSettingsController settingsPart: null
    property DeviceRenameController renamePart: null

    readonly property real w: UiDimens.w
    readonly property bool landscape: width > height
    readonly property SlamPageController controller: slam ? slam.controller : null
    readonly property SlamPageView layers: slam ? slam.view : null
    readonly property bool working: controller ? controller.isWorking : false
    readonly property real headerHeight: landscape ? landscapeHeader.height : portraitHeader.height

    Component.onCompleted: {
        slam = SlamPages.open(device, page)
        waring = WorkPageParts.openWaring()
    }
    // A popped page may outlive its place on the stack: its state goes when it leaves.
    StackView.onRemoved: page.leave()
    Component.onDestruction: page.leave()

    function leave() {
        if (!slam) return
        closeRename()
        closeSettings()
        const state = slam
        const banner = waring
        slam = null
        waring = null
        WorkPageParts.close(banner)
        SlamPages.close(state)
    }

    function closeSettings() {
        if (settingsPart) WorkPageParts.close(settingsPart)
        settingsPart = null
    }
    function openSettingsMenu() {
        settingsPart = WorkPageParts.openSettingsMenu()
        settingsMenu.open()
    }
    function openRename() {
        renamePart = WorkPageParts.openRename(page.controller)
        if (renamePart) renameDialog.open()
    }
    function closeRename() {
        if (renamePart) WorkPageParts.close(renamePart)
        renamePart = null
    }

    Rectangle { anchors.fill: parent; color: "black" }

    WorkPartLoader {
        id: body
        objectName: "slamBody"
        anchors.fill: parent
        slam: page.slam
        device: page.device
        headerHeight: page.headerHeight
        active: page.layers !== null
        sourceComponent: page.layers && page.layers.showWorkingView ? workingComponent
                                                                    : standbyComponent
    }
    Component {
        id: standbyComponent
        // Made anew on every visit, so each one syncs the clock and watches for the job again.
        StandbyPage {
            pageState: null
            Component.onCompleted: pageState = WorkScreens.openStandby((parent as WorkPartLoader).device)
            Component.onDestruction: WorkScreens.closeStandby(pageState)
        }
    }
    Component {
        id: workingComponent
        SlamWorkingPage {
            slam: (parent as WorkPartLoader).slam
            headerHeight: (parent as WorkPartLoader).headerHeight
        }
    }

    Rectangle {
        objectName: "jobOverlay"
        anchors.fill: parent
        visible: page.layers ? page.layers.showJobOverlay : false
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea { anchors.fill: parent }
        WorkPartLoader {
            anchors.centerIn: parent
            slam: page.slam
            backdrop: body
            active: parent.visible
            sourceComponent: !page.layers ? null
                           : page.layers.jobPanel === "saving" ? savingPanel
                           : page.layers.jobPanel === "countDown" ? countDownPanel : null
        }
    }
    Component {
        id: countDownPanel
        StartWorkCountDown {
            objectName: "startCountDown"
            seconds: (parent as WorkPartLoader).slam.view.countDownSeconds
        }
    }
    Component {
        id: savingPanel
        NotificationContainer {
            objectName: "savingPanel"
            width: 300 * UiDimens.w
            height: savingColumn.implicitHeight + 30 * UiDimens.w
            padding: 0
            backdrop: (parent as WorkPartLoader).backdrop
            // A dark glass over the dimmed page, so the white texts read.
            fill: Qt.rgba(0.16, 0.18, 0.26, 0.85)
            Column {
                id: savingColumn
                x: 25 * UiDimens.w
                y: 15 * UiDimens.w
                width: 250 * UiDimens.w
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 70
                    height: 70
                    LottieAnimation {
                        anchors.fill: parent
                        visible: GraphicsInfo.api !== GraphicsInfo.Software
                        source: Qt.resolvedUrl("../../assets/anim/cube_black.json")
                        loops: LottieAnimation.Infinite
                        autoPlay: true
                    }
                    // The software renderer draws no vector animation: its cube, still.
                    Image {
                        objectName: "savingStill"
                        anchors.fill: parent
                        visible: GraphicsInfo.api === GraphicsInfo.Software
                        source: "../../assets/images/cube_still.svg"
                        sourceSize.width: width
                        sourceSize.height: height
                    }
                }
                Text {
                    objectName: "savingTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.slamStateSavingData
                    textFormat: Text.PlainText
                    font.bold: true
                    color: "white"
                }
                Item { width: 1; height: 10 }
                // The two notes, each behind an orange bullet drawn as a disc: not every font
                // has the coloured emoji.
                Column {
                    objectName: "savingNotes"
                    readonly property string text: "🟠 " + S.slamStateSavingDataNote1 + "\n🟠 "
                                                   + S.slamStateSavingDataNote2
                    width: parent.width
                    Repeater {
                        model: [S.slamStateSavingDataNote1, S.slamStateSavingDataNote2]
                        Row {
                            id: note
                            required property string modelData
                            width: parent.width
                            spacing: 6
                            Item {
                                width: 12
                                // The first line's height: the bullet sits beside it.
                                height: noteText.implicitHeight / Math.max(1, noteText.lineCount)
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 10
                                    height: 10
                                    radius: 5
                                    color: "#FF8A00"
                                }
                            }
                            Text {
                                id: noteText
                                width: parent.width - 18
                                text: note.modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                lineHeight: 1.5
                                color: "white"
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        objectName: "statusColumn"
        anchors.right: parent.right
        anchors.rightMargin: 12 * page.w
        y: page.headerHeight + 8 * page.w
        spacing: 8 * page.w
        WorkPartLoader {
            anchors.right: parent.right
            slam: page.slam
            active: !page.landscape && page.slam !== null
            sourceComponent: SlamStatusColumn { status: (parent as WorkPartLoader).slam.statusBar }
        }
        Loader {
            anchors.right: parent.right
            active: page.controller ? page.controller.showInfo : false
            sourceComponent: StatsDashboardWidget {
                Component.onCompleted: controller = WorkPageParts.openDashboard()
                Component.onDestruction: WorkPageParts.close(controller)
            }
        }
    }

    SlamWaring {
        objectName: "banner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 80 * page.w
        anchors.rightMargin: 80 * page.w
        y: page.headerHeight - 50 * page.w
        controller: page.waring
    }

    WorkPartLoader {
        id: landscapeHeader
        readonly property SlamLandscapeHeader header: item as SlamLandscapeHeader
        anchors.left: parent.left
        anchors.right: parent.right
        slam: page.slam
        active: page.landscape && page.slam !== null
        visible: active
        height: active && header ? header.implicitHeight : 0
        sourceComponent: SlamLandscapeHeader { status: (parent as WorkPartLoader).slam.statusBar }
    }
    Connections {
        target: page.slam ? page.slam.statusBar : null
        function onSettingsMenuRequested() { page.openSettingsMenu() }
    }
    Connections {
        target: S
        function onLanguageChanged() { if (page.slam) page.slam.statusBar.refreshTexts() }
    }

    Rectangle {
        id: portraitHeader
        objectName: "portraitHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !page.landscape && page.slam !== null
        height: header.height
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.4) }
            GradientStop { position: 1; color: "transparent" }
        }
        PageHeaderSlamSetting {
            id: header
            width: parent.width
            controller: ControlFactory.slamSettingHeader(page)
            title: page.layers ? page.layers.title : "--"
            titleStyle: ({ color: "white", fontSize: (UiDimens.isPhone ? 20 : 31) * UiDimens.sp,
                           weight: Font.Normal })
            onSettingsClicked: page.slam.openSettings()
            AbstractButton {
                objectName: "infoButton"
                visible: page.working
                width: visible ? 44 * page.w : 0
                height: parent.height
                onClicked: page.controller.switchShowInfo()
                contentItem: Image {
                    source: "images/info.png"
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 48
                    sourceSize.height: 48
                }
            }
            AbstractButton {
                objectName: "deviceInfoButton"
                width: 44 * page.w
                height: parent.height
                onClicked: page.slam.openDeviceInfo()
                ToolTip.visible: hovered
                ToolTip.text: S.deviceInfo
                contentItem: Image {
                    source: "images/menu.svg"
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 64
                    sourceSize.height: 64
                }
            }
        }
    }

    SlamDialogAnimation {
        id: settingsMenu
        readonly property SlamSettingsMenu menu: shown as SlamSettingsMenu
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        onClosed: Later.call(page.closeSettings)
        content: page.settingsPart ? menuComponent : null
        slam: page.slam
        device: page.device
    }
    Component {
        id: menuComponent
        SlamSettingsMenu {
            slam: (parent as WorkPartLoader).slam
            device: (parent as WorkPartLoader).device
            workPage: (parent as WorkPartLoader).slam.controller
            previewPage: SlamViewControlPanel {
                controller: (parent as WorkPartLoader).slam.panel
                renderModeController: (parent as WorkPartLoader).slam.renderMode
            }
            // The scanner's Wi-Fi form of the device settings, whose pages the shell composes;
            // its controller goes with it.
            wifiPage: DeviceSettings.WifiConfigForm {
                id: wifiForm
                form: DeviceSettings.SettingsPages.wifiConfig((parent as WorkPartLoader).device,
                                                              wifiForm)
            }
        }
    }
    Binding {
        target: settingsMenu.menu
        property: "controller"
        value: page.settingsPart
    }
    Connections {
        target: settingsMenu.menu
        function onCloseAsked() { settingsMenu.close() }
        function onRenameAsked() { page.openRename() }
    }

    DeviceNameDialog {
        id: renameDialog
        controller: page.renamePart
        // Its controller may still be telling it is done.
        onClosed: Later.call(page.closeRename)
    }

    Loader {
        objectName: "statusDialogLoader"
        anchors.fill: parent
        z: 20
        active: page.slam !== null && page.slam.statusDialog !== null
        source: active ? Qt.resolvedUrl("../../" + page.slam.statusDialogPath) : ""
        onLoaded: item.controller = Qt.binding(() => page.slam ? page.slam.statusDialog : null)
    }
}
