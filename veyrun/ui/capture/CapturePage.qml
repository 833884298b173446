import QtQuick
import Veyrun.L10n
import widgets
import ui.capture
import ui.slam

// "/capture": the test shot's pictures in a looping carousel with dots, in a square frame on
// a dark page. A picture that did not come shows the download-failed box.
Rectangle {
    id: page
    objectName: "capturePage"

    // The page makes its own state from WorkScreens when none is given.
    property CapturePageState pageState: null
    property bool phone: UiDimens.isPhone
    property real topInset: 0

    readonly property bool ownsState: pageState === null
    property CapturePageState shownState: pageState
    readonly property CaptureController shot: shownState ? shownState.controller : null
    readonly property var slides: shot ? shot.slideSources : []
    readonly property real side: phone ? 300 * UiDimens.w : height * 0.7

    color: "#05070C"

    Component.onCompleted: if (ownsState && WorkScreens) shownState = WorkScreens.openCapture()
    Component.onDestruction: if (ownsState && shownState && WorkScreens) WorkScreens.closeCapture(shownState)

    BackCloseBtn {
        objectName: "captureBack"
        // Anchored, so a right-to-left language puts it at the right.
        anchors.left: parent.left
        // Whole pixels, so it stands on the same pixel grid at either edge.
        anchors.leftMargin: Math.round(8 * UiDimens.w)
        y: page.topInset + 8 * UiDimens.w
        tip: page.shownState ? page.shownState.backTip : ""
        visible: page.shownState !== null
        onClicked: page.shownState.close()
    }

    // The frame's soft light glow: fading rings around it.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            height: width
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(1, 1, 1, 0.12 - index * 0.025)
        }
        // The frame reaches each ring from here, outside the delegate.
        onItemAdded: (index, item) => {
            const ring = item as Rectangle
            ring.anchors.centerIn = frame
            ring.width = Qt.binding(() => frame.width + (index + 1) * 6)
            ring.radius = Qt.binding(() => frame.radius + (index + 1) * 3)
        }
    }

    Rectangle {
        id: frame
        objectName: "captureFrame"
        anchors.centerIn: parent
        width: page.side
        height: page.side
        radius: 16 * UiDimens.w
        color: "#111826"
        clip: true

        PathView {
            id: carousel
            objectName: "captureCarousel"
            anchors.fill: parent
            clip: true
            visible: page.slides.length > 0
            model: page.slides
            pathItemCount: Math.min(3, page.slides.length)
            snapMode: PathView.SnapOneItem
            preferredHighlightBegin: 0.5
            preferredHighlightEnd: 0.5
            highlightRangeMode: PathView.StrictlyEnforceRange
            // One frame width per slide on the path, the current slide in the middle.
            path: Path {
                startX: carousel.width / 2 - carousel.pathItemCount * carousel.width / 2
                startY: carousel.height / 2
                PathLine {
                    x: carousel.width / 2 + carousel.pathItemCount * carousel.width / 2
                    y: carousel.height / 2
                }
            }
            delegate: Item {
                id: slide
                objectName: "captureSlide"
                required property string modelData
                required property int index
                readonly property bool failed: modelData === ""
                readonly property PathView shownIn: PathView.view
                width: shownIn ? shownIn.width : 0
                height: shownIn ? shownIn.height : 0

                Image {
                    objectName: "captureSlidePicture"
                    anchors.fill: parent
                    visible: !slide.failed
                    source: slide.modelData
                    // Decoded at the frame's size, never whole.
                    sourceSize.width: slide.width
                    sourceSize.height: slide.height
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                }
                Rectangle {
                    objectName: "captureSlideFailed"
                    anchors.fill: parent
                    anchors.margins: 12 * UiDimens.w
                    visible: slide.failed
                    radius: 8 * UiDimens.w
                    color: "#5A6270"
                    Text {
                        anchors.fill: parent
                        anchors.margins: 12 * UiDimens.w
                        text: S.aboutPageUpgradeDownloadFailed
                        textFormat: Text.PlainText
                        color: "white"
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14 * UiDimens.sp
                    }
                }
            }
        }

        Row {
            objectName: "captureDots"
            visible: page.slides.length > 0
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 3
            Repeater {
                model: page.slides.length
                Rectangle {
                    required property int index
                    width: 10
                    height: 10
                    radius: 5
                }
                // The carousel reaches each dot from here, outside the delegate.
                onItemAdded: (index, item) => {
                    const dot = item as Rectangle
                    dot.color = Qt.binding(() => index === carousel.currentIndex ? "white"
                                                                                 : Qt.rgba(1, 1, 1, 0.4))
                }
            }
        }

        Rectangle {
            objectName: "capturePlaceholder"
            anchors.fill: parent
            anchors.margins: 12 * UiDimens.w
            visible: page.slides.length === 0
            radius: 8 * UiDimens.w
            color: "#2A303A"
        }
    }
}
