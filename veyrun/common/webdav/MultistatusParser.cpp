#include "common/webdav/MultistatusParser.h"

#include <initializer_list>
#include <map>
#include <optional>

#include <QLocale>
#include <QLoggingCategory>
#include <QUrl>
#include <QXmlStreamReader>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(davLog, "veyrun.common.webdav")

const QString dav = QStringLiteral("DAV:");

struct PropStat {
  std::map<QString, QString> props;
  bool isCollection = false;
  QString status;
};

struct Response {
  QString href;
  std::vector<PropStat> propstats;
};

int digitsAt(QStringView text, qsizetype from, qsizetype count) {
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// 1-based position of a three-letter name, 0 when it is none of them.
int nameIndex(QStringView name, std::initializer_list<const char16_t*> names) {
  int index = 1;
  for (const char16_t* candidate : names) {
    if (name == QStringView(candidate)) return index;
    ++index;
  }
  return 0;
}

// The form every server's getlastmodified has, "Sun, 06 Nov 1994 08:49:37 GMT", read
// directly: QLocale's format parser looked up the local time zone on every call and was
// most of a listing's time. Anything else (and a day name that does not fit the date) is
// left to that parser.
std::optional<QDateTime> canonicalHttpDate(QStringView text) {
  if (text.size() != 29 || text.sliced(3, 2) != u", " || text[7] != u' ' || text[11] != u' ' ||
      text[16] != u' ' || text[19] != u':' || text[22] != u':' || text.sliced(25) != u" GMT") {
    return std::nullopt;
  }
  const int weekday =
      nameIndex(text.first(3), {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"});
  const int month = nameIndex(text.sliced(8, 3), {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                  u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"});
  const int day = digitsAt(text, 5, 2);
  const int year = digitsAt(text, 12, 4);
  const int hour = digitsAt(text, 17, 2);
  const int minute = digitsAt(text, 20, 2);
  const int second = digitsAt(text, 23, 2);
  if (weekday == 0 || month == 0 || day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid() || date.dayOfWeek() != weekday) return std::nullopt;
  return QDateTime(date, time, Qt::UTC);
}

bool isDav(const QXmlStreamReader& xml, const char* name) {
  return xml.namespaceUri() == dav && xml.name() == QLatin1String(name);
}

// The reader with the depth of the element it is in. Nothing here recurses per level of the
// document (Qt's readElementText with child elements does, once per level, so a deeply nested
// property ended the process), and a document nested deeper than the bound or holding a DTD or
// an entity stops the reader with an error.
class ListingXml {
 public:
  explicit ListingXml(const QByteArray& body) : xml(body) {}

  QXmlStreamReader xml;
  // Why the document was refused, when it was for its form rather than as bad XML.
  QString refusal;

  QXmlStreamReader::TokenType next() {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (++depth > MultistatusParser::maxDepth) {
        refuse(QStringLiteral("listing nested deeper than %1 elements")
                   .arg(MultistatusParser::maxDepth));
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
      refuse(QStringLiteral("listing with a DTD or an entity is refused"));
    }
    return xml.hasError() ? QXmlStreamReader::Invalid : token;
  }

  // The next child of the current element, false at its end (or on an error).
  bool nextChild() {
    while (!xml.atEnd()) {
      const auto token = next();
      if (token == QXmlStreamReader::StartElement) return true;
      if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid) break;
    }
    return false;
  }

  // Skips to the end of the current element, children included.
  void skip() {
    const int outside = depth - 1;
    while (!xml.atEnd() && depth > outside) {
      if (next() == QXmlStreamReader::Invalid) return;
    }
  }

  // The text of the current element and of its children, to its end.
  QString text() {
    QString collected;
    const int outside = depth - 1;
    while (!xml.atEnd() && depth > outside) {
      const auto token = next();
      if (token == QXmlStreamReader::Invalid) return {};
      if (token == QXmlStreamReader::Characters) collected += xml.text();
    }
    return collected;
  }

 private:
  void refuse(const QString& why) {
    if (refusal.isEmpty()) refusal = why;
    xml.raiseError(why);
  }

  int depth = 0;
};

void readProp(ListingXml& reader, PropStat& propstat) {
  QXmlStreamReader& xml = reader.xml;
  while (reader.nextChild()) {
    if (xml.namespaceUri() != dav) {
      reader.skip();
      continue;
    }
    const QString name = xml.name().toString();
    if (name == QStringLiteral("resourcetype")) {
      while (reader.nextChild()) {
        if (isDav(xml, "collection")) propstat.isCollection = true;
        reader.skip();
      }
    } else {
      propstat.props[name] = reader.text().trimmed();
    }
  }
}

PropStat readPropStat(ListingXml& reader) {
  PropStat propstat;
  while (reader.nextChild()) {
    if (isDav(reader.xml, "prop")) {
      readProp(reader, propstat);
    } else if (isDav(reader.xml, "status")) {
      propstat.status = reader.text();
    } else {
      reader.skip();
    }
  }
  return propstat;
}

Response readResponse(ListingXml& reader) {
  Response response;
  while (reader.nextChild()) {
    if (isDav(reader.xml, "href")) {
      response.href = reader.text().trimmed();
    } else if (isDav(reader.xml, "propstat")) {
      response.propstats.push_back(readPropStat(reader));
    } else {
      reader.skip();
    }
  }
  return response;
}

const PropStat* okBlock(const Response& response) {
  for (const auto& propstat : response.propstats) {
    if (propstat.status.contains(QStringLiteral("200"))) return &propstat;
  }
  return nullptr;
}

// The decoded last segment of an href, "/" for the root.
QString nameOf(const QString& href) {
  QString path = href;
  if (path.startsWith(QStringLiteral("http://")) || path.startsWith(QStringLiteral("https://"))) {
    path = QUrl(href).path(QUrl::FullyEncoded);
  }
  while (path.endsWith('/')) path.chop(1);
  if (path.isEmpty()) return QStringLiteral("/");
  return QUrl::fromPercentEncoding(path.section('/', -1).toUtf8());
}

bool isPlausibleName(const QString& name) {
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
      name.contains('/')) {
    return false;
  }
  // Control characters, C0 and C1, and the line and paragraph separators: no real file has
  // them, and they would break a log line.
  return std::none_of(name.begin(), name.end(), [](QChar c) {
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
  });
}

}  // namespace

QDateTime MultistatusParser::parseDate(const QString& text) {
  const QString trimmed = text.trimmed();
  // A property the server did not send (creationdate mostly) reads as no time.
  if (trimmed.isEmpty()) return {};
  if (const auto canonical = canonicalHttpDate(trimmed)) return *canonical;
  // A text that starts with a digit has no day name: only the ISO forms can read it.
  QDateTime time;
  if (!trimmed.front().isDigit()) {
    time = QLocale::c().toDateTime(trimmed, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
  }
  if (time.isValid()) return QDateTime(time.date(), time.time(), Qt::UTC);
  time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(trimmed, Qt::ISODate);
  return time.isValid() ? time.toUTC() : QDateTime();
}

DavResult<std::vector<FileInfo>> MultistatusParser::parse(const QByteArray& body,
                                                          const QString& folderPath) {
  ListingXml reader(body);
  const QXmlStreamReader& xml = reader.xml;
  std::vector<Response> responses;
  bool inMultistatus = false;
  while (!xml.atEnd()) {
    const auto token = reader.next();
    if (token != QXmlStreamReader::StartElement) continue;
    if (!inMultistatus) {
      if (!isDav(xml, "multistatus")) break;
      inMultistatus = true;
      continue;
    }
    if (isDav(xml, "response")) {
      responses.push_back(readResponse(reader));
    } else {
      reader.skip();
    }
  }
  if (!reader.refusal.isEmpty()) {
    return failure(DavError{DavErrorKind::parse, 207}, reader.refusal);
  }
  if (xml.hasError() || !inMultistatus) {
    return failure(DavError{DavErrorKind::parse, 207},
                   QStringLiteral("not a multistatus: ") +
                       (xml.hasError() ? xml.errorString() : QStringLiteral("other root")));
  }
  if (responses.empty()) {
    return failure(DavError{DavErrorKind::parse, 207}, QStringLiteral("empty multistatus"));
  }
  const PropStat* self = okBlock(responses.front());
  if (!self || !self->isCollection) {
    return failure(DavError{DavErrorKind::parse, 207},
                   QStringLiteral("%1 is not a folder").arg(folderPath));
  }
  std::vector<FileInfo> entries;
  for (size_t i = 1; i < responses.size(); ++i) {
    const Response& response = responses[i];
    const QString name = nameOf(response.href);
    if (!isPlausibleName(name)) {
      qCWarning(davLog) << "dropped a listing entry with an impossible name:" << response.href;
      continue;
    }
    const PropStat* ok = okBlock(response);
    if (!ok) {
      return failure(DavError{DavErrorKind::parse, 207},
                     QStringLiteral("no properties for ") + response.href);
    }
    const auto prop = [&](const char* key) {
      const auto it = ok->props.find(QString::fromLatin1(key));
      return it == ok->props.end() ? QString() : it->second;
    };
    FileInfo info;
    info.path = folderPath + name + (ok->isCollection ? QStringLiteral("/") : QString());
    bool isNumber = false;
    const qint64 length = prop("getcontentlength").toLongLong(&isNumber);
    info.size =
        ok->isCollection || !isNumber || length < 0 ? QStringLiteral("0") : QString::number(length);
    info.contentType = prop("getcontenttype");
    const QDateTime modified = parseDate(prop("getlastmodified"));
    const QDateTime created = parseDate(prop("creationdate"));
    if (modified.isValid()) info.lastModified = modified;
    info.modificationTime =
        modified.isValid() ? FileInfo::timeText(modified) : QStringLiteral("null");
    info.creationTime = created.isValid() ? created : modified;
    if (!info.creationTime.isValid()) {
      return failure(DavError{DavErrorKind::parse, 207},
                     QStringLiteral("no date for ") + info.path);
    }
    entries.push_back(std::move(info));
  }
  return entries;
}

}  // namespace veyrun
