#include "slam/src/rtk/RtkProjectionConfig.h"

namespace veyrun {
namespace {

// Qt's JSON writer sorts keys; the scanner reads "name" before "text" and source before target,
// so the object is written by hand with Qt's string escaping.
QByteArray jsonString(const QString& text) {
  QByteArray out("\"");
  // Plain runs are encoded as a whole so that surrogate pairs stay one character.
  qsizetype runStart = 0;
  const auto flush = [&](qsizetype end) {
    out += QStringView(text).mid(runStart, end - runStart).toUtf8();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    if (u != '"' && u != '\\' && u >= 0x20) continue;
    flush(i);
    runStart = i + 1;
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else {
      out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0')).toLatin1();
    }
  }
  flush(text.size());
  return out + '"';
}

QByteArray sideJson(const std::optional<ProjText>& side) {
  if (!side) return "null";
  return "{\"name\":" + jsonString(side->name) + ",\"text\":" + jsonString(side->text) + "}";
}

bool isOneLine(const QString& text) {
  return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

}  // namespace

QByteArray RtkProjectionConfig::toJson() const {
  return "{\"sourceProjText\":" + sideJson(sourceProjText) +
         ",\"targetProjText\":" + sideJson(targetProjText) + "}";
}

tl::expected<QByteArray, QString> RtkProjectionConfig::toConfigString() const {
  if (!isComplete()) return tl::unexpected(QStringLiteral("a projection side is missing"));
  if (!isOneLine(sourceProjText->text) || !isOneLine(targetProjText->text)) {
    return tl::unexpected(QStringLiteral("a projection text holds a line break"));
  }
  return "RTK\n" + sourceProjText->text.toUtf8() + "\n" + targetProjText->text.toUtf8() + "\n" +
         toJson();
}

}  // namespace veyrun
