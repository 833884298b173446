#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace veyrun {

// A JSON value whose objects keep their keys in the order they were given: QJsonObject
// sorts its keys, and record texts must list properties in the record's own order.
class OrderedJson {
 public:
  using Members = std::vector<std::pair<QString, OrderedJson>>;
  using Items = std::vector<OrderedJson>;

  OrderedJson(QJsonValue value = QJsonValue::Null) : leaf(std::move(value)) {}  // NOLINT
  [[nodiscard]] static OrderedJson object(Members members);
  [[nodiscard]] static OrderedJson array(Items items);

  // Compact text, object keys in the given order.
  [[nodiscard]] QByteArray text() const;
  // The same value as Qt's JSON (objects then sort their keys).
  [[nodiscard]] QJsonValue toJson() const;

 private:
  enum class Kind { leaf, object, array };
  Kind kind = Kind::leaf;
  QJsonValue leaf;
  Members members;
  Items items;
};

}  // namespace veyrun
