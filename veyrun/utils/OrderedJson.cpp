/*
 * Builds compact JSON text by walking the tree itself and handing Qt only leaves and keys, so
 * object members come out in their stored order. The factories set the kind that decides which
 * field both text and toJson read, and each of those two recurses through the children.
 */
#include "utils/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veyrun {
namespace {

// Qt's own compact text of one value: what a value inside a document looks like.
QByteArray leafText(const QJsonValue& value) {
  // A document holds an array or object at its top, so the value is wrapped and the brackets cut
  // off again: ["a"] becomes "a", already quoted and escaped.
  return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

}  // namespace

OrderedJson OrderedJson::object(Members members) {
  OrderedJson json;
  json.kind = Kind::object;
  json.members = std::move(members);
  return json;
}

OrderedJson OrderedJson::array(Items items) {
  OrderedJson json;
  json.kind = Kind::array;
  json.items = std::move(items);
  return json;
}

QByteArray OrderedJson::text() const {
  switch (kind) {
    case Kind::leaf:
      return leafText(leaf);
    case Kind::object: {
      QByteArray out = "{";
      for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        // Keys go through the same path as string leaves, which escapes quotes and control
        // characters.
        out += leafText(members[i].first);
        out += ':';
        out += members[i].second.text();
      }
      return out + '}';
    }
    case Kind::array: {
      QByteArray out = "[";
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += items[i].text();
      }
      return out + ']';
    }
  }
  return {};
}

QJsonValue OrderedJson::toJson() const {
  switch (kind) {
    case Kind::leaf:
      return leaf;
    case Kind::object: {
      QJsonObject out;
      // With a duplicate key the last value wins here, while text writes both members.
      for (const auto& [key, value] : members) out.insert(key, value.toJson());
      return out;
    }
    case Kind::array: {
      QJsonArray out;
      for (const auto& item : items) out.append(item.toJson());
      return out;
    }
  }
  return {};
}

}  // namespace veyrun
