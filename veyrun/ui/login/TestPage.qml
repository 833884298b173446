import QtQuick
import QtQuick.Controls

// "/testPage": a static mock-up of a login form that no screen opens.
Rectangle {
    id: page

    property var routeArgument

    color: "#101010"
    Component.onCompleted: console.log("testPage arguments:", JSON.stringify(routeArgument))

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: parent.width
            Rectangle {
                width: parent.width
                height: 400
                color: "#e3f2fd"
                Text { anchors.centerIn: parent; text: "顶部" }
            }
            Item { width: 1; height: 50 }
            Rectangle {
                x: 10
                width: parent.width - 20
                height: 200
                color: "white"
                Column {
                    anchors.fill: parent
                    TextField {
                        x: 10
                        width: 250
                        height: 40
                        leftPadding: 20
                        placeholderText: "请输入账号"
                        background: Rectangle { color: "#f1f8e9" }
                    }
                    Item { width: 1; height: 10 }
                    TextField {
                        x: 10
                        width: 250
                        height: 40
                        leftPadding: 20
                        placeholderText: "请输入密码"
                        background: Rectangle { color: "#fff3e0" }
                    }
                }
            }
        }
    }
}
