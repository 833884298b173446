// One page of the cloud's project list on any text, read as the synchroniser reads the decoded
// answer: either the page fails, or every record it keeps is the owner's, uploaded, under a
// project identifier that cannot carry the delete request's separator, and goes out again in
// the save form as valid JSON.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "common/project/CloudProjectPage.h"
#include "model/project/ProjectExt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  static const QRegularExpression identifier(
      QStringLiteral("\\A[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\z"));
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const QVariant body = QJsonDocument::fromJson(text).toVariant();
  const auto page = veyrun::CloudProjectPage::read(body, QStringLiteral("13800000001"), true);
  if (!page) return 0;
  check(qsizetype(page->projects.size()) + page->skippedIds.size() == page->served);
  for (const veyrun::Project& project : page->projects) {
    check(identifier.match(project.projectId()).hasMatch());
    check(!project.projectId().contains(QLatin1Char(',')));
    check(project.userPhone() == QLatin1String("13800000001"));
    check(project.isUploaded() == true);
    QJsonParseError error{};
    (void)QJsonDocument::fromJson(veyrun::ProjectExt::toJsonText(project), &error);
    check(error.error == QJsonParseError::NoError);
  }
  return 0;
}
