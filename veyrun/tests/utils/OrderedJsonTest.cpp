/*
 * Checks that OrderedJson writes object keys in the order given, through nested objects and
 * arrays, and converts to Qt's JSON values.
 */
#include "utils/OrderedJson.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(OrderedJsonTest, keepsTheGivenKeyOrderAtEveryDepth) {
  const OrderedJson json = OrderedJson::object(
      {{QStringLiteral("z"), QJsonValue(1)},
       {QStringLiteral("a"),
        OrderedJson::object({{QStringLiteral("y"), QJsonValue(QStringLiteral("t\"x"))},
                             {QStringLiteral("b"), QJsonValue(QJsonValue::Null)}})},
       {QStringLiteral("m"),
        OrderedJson::array(
            {QJsonValue(true), OrderedJson::object({{QStringLiteral("k"), QJsonValue(2.5)}})})}});
  // z before a and y before b would both be swapped by QJsonObject, which sorts its keys.
  EXPECT_EQ(json.text(), QByteArray(R"({"z":1,"a":{"y":"t\"x","b":null},"m":[true,{"k":2.5}]})"));
  // Qt's object loses the order, so only values are compared here.
  const QJsonObject qt = json.toJson().toObject();
  EXPECT_EQ(qt.value("a").toObject().value("y").toString(), QStringLiteral("t\"x"));
  EXPECT_EQ(qt.value("m").toArray().at(1).toObject().value("k").toDouble(), 2.5);
}

}  // namespace
}  // namespace veyrun
