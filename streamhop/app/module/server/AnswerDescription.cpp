#include "app/module/server/AnswerDescription.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace streamhop {

Result<SdpMessagePtr> parseAnswerDescription(const QString& answerJson) {
  const QJsonDocument document = QJsonDocument::fromJson(answerJson.toUtf8());
  const QJsonObject description = document.object();
  if (!document.isObject() ||
      description.value(QStringLiteral("type")) != QStringLiteral("answer") ||
      !description.value(QStringLiteral("sdp")).isString())
    return failure(QStringLiteral("the answer is not a session description"));
  const QByteArray text = description.value(QStringLiteral("sdp")).toString().toUtf8();
  // The parser reads up to the first NUL, and refuses nothing to read with a critical.
  if (qstrlen(text.constData()) == 0)
    return failure(QStringLiteral("the answer's SDP does not parse"));
  GstSDPMessage* raw = nullptr;
  const GstSDPResult parsed = gst_sdp_message_new_from_text(text.constData(), &raw);
  SdpMessagePtr message(raw);
  if (parsed != GST_SDP_OK || !message)
    return failure(QStringLiteral("the answer's SDP does not parse"));
  // The SDP parser is lenient: a text without a media section is not an answer.
  if (gst_sdp_message_medias_len(message.get()) == 0)
    return failure(QStringLiteral("the answer's SDP has no media"));
  return message;
}

}  // namespace streamhop
