import QtQuick
import Qt.labs.lottieqt
import Kavo.L10n as Kavo
import kavo.ui
import widgets

// The static station's working screen: an embossed disc with the looping working animation
// and "working" over it, and "End Work" across a bottom strip of 60 units.
Item {
    id: working

    // The static station's page controller: `stopEnabled` and `stopWork()`.
    property StaticStationController controller

    Item {
        id: area
        anchors.top: parent.top
        anchors.bottom: strip.top
        width: parent.width

        Rectangle {
            id: disc
            objectName: "workingDisc"
            anchors.centerIn: parent
            width: Math.min(area.width, area.height) * 0.72
            height: width
            radius: width / 2
            // Light from the top left: a bright rim above a darker body reads as raised.
            border.width: 3 * UiDimens.w
            border.color: "#E8EEFF"
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#6F8CFF" }
                GradientStop { position: 1.0; color: "#2A46C8" }
            }

            Rectangle {
                id: innerDisc
                anchors.fill: parent
                anchors.margins: parent.width * 0.06
                radius: width / 2
                color: "#3F67FF"
                border.width: 1
                border.color: "#2A46C8"
            }
        }

        LottieAnimation {
            id: animation
            objectName: "workingAnimation"
            anchors.fill: disc
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            source: "../../assets/anim/static_base_working_bg.json"
            loops: LottieAnimation.Infinite
            autoPlay: true
        }
        // The software renderer draws no vector animation: its rings, still.
        Image {
            objectName: "workingStill"
            anchors.fill: disc
            visible: GraphicsInfo.api === GraphicsInfo.Software
            source: "../../assets/images/static_working_still.svg"
            sourceSize.width: width
            sourceSize.height: height
        }

        // Kept inside the inner circle: a long translation shrinks rather than spills over.
        Text {
            objectName: "workingText"
            anchors.centerIn: disc
            width: innerDisc.width * 0.7
            horizontalAlignment: Text.AlignHCenter
            text: Kavo.S.working
            textFormat: Text.PlainText
            color: "white"
            style: Text.Raised
            styleColor: "#2A46C8"
            font.pixelSize: 22 * UiDimens.sp
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12 * UiDimens.sp
        }
    }

    Item {
        id: strip
        anchors.bottom: parent.bottom
        width: parent.width
        height: 60 * UiDimens.w

        CommonButton {
            objectName: "stopWorkButton"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: Kavo.S.stopWork
            enabled: working.controller ? working.controller.stopEnabled : false
            onPressed: working.controller.stopWork()
        }
    }
}
