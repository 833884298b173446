/*
 * Turns the packaged operator XML into rows of APN settings that are looked up by a pair of codes.
 * fromAsset reads the text and hands it to parse on a worker thread. parse first indexes the
 * profiles by the target ids they name, then walks the targets, joins each with its profiles and
 * files the row under its pair. getCosaList builds its key the same way, so a change to the key
 * has to be made in both places.
 */
#include "cosa_reading/res/COSAReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include <qcoro/qcorofuture.h>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <pugixml.hpp>

namespace cosa {
namespace {

Q_LOGGING_CATEGORY(cosaLog, "veyrun.cosa")

QString textOf(const pugi::char_t* text) {
  return QString::fromUtf8(text);
}

// Both callers pass the mnc first: mnc "260" and mcc "310" give "260_310".
QString keyOf(const QString& first, const QString& second) {
  return first + QLatin1Char('_') + second;
}

// Calls fn for every element named `name` below `root`, in document order.
template <class Fn>
void forEachBelow(const pugi::xml_node& root, const char* name, Fn&& fn) {
  // Walks down to the first child, then on to the next sibling, climbing through parent links
  // instead of recursing, so deep nesting costs no stack. The root itself is not passed to fn, but
  // a match nested inside another match is.
  for (pugi::xml_node node = root.first_child(); node;) {
    if (node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0) fn(node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    // Back at the root the subtree is done; without this stop the walk would run on into the
    // root's own siblings, such as the next TargetState.
    if (node == root) break;
    node = node.next_sibling();
  }
}

// The six conditions a row reads; for each name the last Condition below the state wins, and
// a missing Value reads as "null".
struct Conditions {
  // parse reads the values by index, 0 for Mcc up to 5 for SPN, so a change of order here has to
  // be repeated there.
  static constexpr std::array<const char*, 6> names{"Mcc",     "Mnc",  "uiname",
                                                    "uiorder", "IMSI", "SPN"};
  // An entry stays empty when its condition is absent, which is how parse notices a missing Mcc or
  // Mnc.
  std::array<QString, 6> values;
};

Conditions conditionsOf(const pugi::xml_node& state) {
  Conditions found;
  forEachBelow(state, "Condition", [&](const pugi::xml_node& condition) {
    const pugi::xml_attribute nameAttribute = condition.attribute("Name");
    if (!nameAttribute) return;
    for (std::size_t i = 0; i < Conditions::names.size(); ++i) {
      // The comparison is case-sensitive, so "mcc" does not count as "Mcc".
      if (std::strcmp(nameAttribute.value(), Conditions::names[i]) != 0) continue;
      const pugi::xml_attribute valueAttribute = condition.attribute("Value");
      found.values[i] = valueAttribute ? textOf(valueAttribute.value()) : QStringLiteral("null");
    }
  });
  return found;
}

// Tells an absent child (nullopt) from one that is present without text (an empty string).
std::optional<QString> connectionValue(const pugi::xml_node& connection, const char* name) {
  const pugi::xml_node child = connection.child(name);
  if (!child) return std::nullopt;
  return textOf(child.child_value());
}

// Only the exact text "Enabled" turns alwaysOn on; an absent element or any other spelling leaves
// it false.
APNInfo apnOf(const pugi::xml_node& connection) {
  return APNInfo{
      .accessPointName = connectionValue(connection, "AccessPointName").value_or(QString()),
      .alwaysOn = connectionValue(connection, "AlwaysOn") == QStringLiteral("Enabled"),
      .friendlyName = connectionValue(connection, "FriendlyName"),
      .iPType = connectionValue(connection, "IPType"),
      .username = connectionValue(connection, "UserName"),
      .password = connectionValue(connection, "Password"),
  };
}

// Looks at direct Condition children of every TargetState, while conditionsOf searches the first
// state at any depth. A target can therefore pass here and still be dropped by parse for an empty
// mcc.
bool hasMccCondition(const pugi::xml_node& target) {
  for (const pugi::xml_node& state : target.children("TargetState")) {
    for (const pugi::xml_node& condition : state.children("Condition")) {
      if (std::strcmp(condition.attribute("Name").value(), "Mcc") == 0) return true;
    }
  }
  return false;
}

// Profiles in document order, indexed by the ids they refer to, so each target finds its
// profiles without a pass over the whole document.
std::unordered_map<std::string, std::vector<pugi::xml_node>> profilesById(
    const pugi::xml_document& document) {
  std::unordered_map<std::string, std::vector<pugi::xml_node>> byId;
  forEachBelow(document, "Profile", [&](const pugi::xml_node& profile) {
    // Kept per profile: one that names the same id twice is listed once under it, otherwise its
    // connections would appear twice in the target's row.
    std::vector<std::string> seen;
    for (const pugi::xml_node& refs : profile.children("TargetRefs")) {
      for (const pugi::xml_node& ref : refs.children("TargetRef")) {
        const pugi::xml_attribute refId = ref.attribute("Id");
        if (!refId) continue;
        std::string id = refId.value();
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        byId[id].push_back(profile);
      }
    }
  });
  return byId;
}

}  // namespace

QString APNInfo::toString() const {
  // An absent value prints as "null", a present but empty one as nothing.
  const auto orNull = [](const std::optional<QString>& value) {
    return value.value_or(QStringLiteral("null"));
  };
  return QStringLiteral("APNInfo{accessPointName: ") + accessPointName +
         QStringLiteral(", alwaysOn: ") +
         (alwaysOn ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", friendlyName: ") + orNull(friendlyName) + QStringLiteral(", iPType: ") +
         orNull(iPType) + QStringLiteral(", username: ") + orNull(username) +
         QStringLiteral(", password: ") +
         (password ? QStringLiteral("***") : QStringLiteral("null")) + QStringLiteral("}");
}

QString CosaItem::toString() const {
  QStringList apns;
  for (const APNInfo& apn : apnList) apns.append(apn.toString());
  return QStringLiteral("CosaItem{mcc: ") + mcc + QStringLiteral(", mnc: ") + mnc +
         QStringLiteral(", uiName: ") + uiName + QStringLiteral(", uiOrder: ") + uiOrder +
         QStringLiteral(", imsi: ") + imsi + QStringLiteral(", spn: ") + spn +
         QStringLiteral(", targetId: ") + targetId + QStringLiteral(", apnList: [") +
         apns.join(QStringLiteral(", ")) + QStringLiteral("]}");
}

QCoro::Task<veyrun::Result<COSAReader, CosaError>> COSAReader::fromAsset() {
  QElapsedTimer timer;
  timer.start();
  QFile file(QString::fromLatin1(assetPath));
  if (!file.open(QIODevice::ReadOnly)) {
    co_return veyrun::failure(CosaError::missingAsset,
                              QStringLiteral("cannot read ") + QString::fromLatin1(assetPath));
  }
  // The file is read on the calling thread; only the parsing moves to the worker.
  const QByteArray text = file.readAll();
  qCDebug(cosaLog).noquote() << "COSAReader: load:" << timer.elapsed();
  // The worker gets its own copy of the text and hands back the finished reader.
  const QVariantMap message{{QStringLiteral("xml"), text}};
  // Named locals: GCC 12 destroys temporaries of a co_await expression twice.
  QFuture<veyrun::Result<COSAReader, CosaError>> parsing = QtConcurrent::run(
      [message] { return COSAReader::parse(message.value(QStringLiteral("xml")).toByteArray()); });
  auto parsed = co_await parsing;
  co_return parsed;
}

veyrun::Result<COSAReader, CosaError> COSAReader::parse(const QByteArray& xml) {
  QElapsedTimer timer;
  timer.start();
  pugi::xml_document document;
  // Default options: a DOCTYPE is skipped, and no entity beyond the five predefined ones is
  // ever expanded, so nothing outside the text is read.
  const pugi::xml_parse_result parsed = document.load_buffer(
      xml.constData(), static_cast<size_t>(xml.size()), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    return veyrun::failure(CosaError::malformed,
                           QStringLiteral("not well-formed XML at offset %1: %2")
                               .arg(parsed.offset)
                               .arg(QString::fromUtf8(parsed.description())));
  }
  // The index holds node handles that point into document, so it must not outlive it.
  const auto profiles = profilesById(document);
  COSAReader reader;
  forEachBelow(document, "Target", [&](const pugi::xml_node& target) {
    if (!hasMccCondition(target)) return;
    const pugi::xml_attribute idAttribute = target.attribute("Id");
    const std::string id = idAttribute ? idAttribute.value() : "";
    QList<APNInfo> apns;
    // A target that no profile refers to keeps an empty apnList and can still become a row.
    if (const auto it = profiles.find(id); it != profiles.end()) {
      for (const pugi::xml_node& profile : it->second) {
        forEachBelow(profile, "Connection",
                     [&](const pugi::xml_node& connection) { apns.append(apnOf(connection)); });
      }
    }
    // Only the first TargetState supplies the row's values, even when the Mcc condition was found
    // in a later one.
    const pugi::xml_node state = target.child("TargetState");
    if (!state) return;
    Conditions conditions = conditionsOf(state);
    CosaItem item{
        .mcc = std::move(conditions.values[0]),
        .mnc = std::move(conditions.values[1]),
        .uiName = std::move(conditions.values[2]),
        .uiOrder = std::move(conditions.values[3]),
        .imsi = std::move(conditions.values[4]),
        .spn = std::move(conditions.values[5]),
        .targetId = QString::fromStdString(id),
        .apnList = std::move(apns),
    };
    // Both codes are needed for the key, and getCosaList returns nullptr for an empty one, so such
    // a row could not be looked up.
    if (item.mnc.isEmpty() || item.mcc.isEmpty()) return;
    // Targets with the same pair share one list, in document order.
    reader.rows[keyOf(item.mnc, item.mcc)].append(std::move(item));
  });
  qCDebug(cosaLog).noquote() << "COSAReader:" << timer.elapsed();
  return reader;
}

const QList<CosaItem>* COSAReader::getCosaList(const QString& mcc, const QString& mnc) {
  if (mnc.isEmpty() || mcc.isEmpty()) return nullptr;
  // operator[] inserts an empty list for an unknown pair, so a lookup can add a key to table() and
  // the method cannot be const. std::map leaves its nodes in place, so pointers returned earlier
  // stay valid when later lookups insert.
  return &rows[keyOf(mnc, mcc)];
}

}  // namespace cosa
