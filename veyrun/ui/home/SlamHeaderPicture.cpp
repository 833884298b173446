/*
 * Maps a serial number to a scanner model and that model to its picture path. Each pattern is
 * anchored at both ends, so text around a valid serial spoils the match, and whatever fits none,
 * an empty serial included, ends as pellar.
 */
#include "ui/home/SlamHeaderPicture.h"

#include <QRegularExpression>

#include "flavors/FlavorExt.h"

namespace veyrun {

SlamDeviceType SlamHeaderPicture::modelOf(const QString& serial) {
  static const QRegularExpression tormund(QStringLiteral("^TORMUND\\d{9,10}$"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression sorvik(QStringLiteral("^SORVIK\\d{8,10}$"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression quillon(QStringLiteral("^QUILLON\\d{8,10}$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // "sorvik12345678" has 8 digits and matches; "SORVIK1234567" has 7 and ends as pellar.
  if (tormund.match(serial).hasMatch()) return SlamDeviceType::tormund;
  if (sorvik.match(serial).hasMatch()) return SlamDeviceType::sorvik;
  if (quillon.match(serial).hasMatch()) return SlamDeviceType::quillon;
  return SlamDeviceType::pellar;
}

std::optional<QString> SlamHeaderPicture::pictureOf(const QString& serial) {
  return FlavorExt::getSlamDeviceImage(modelOf(serial));
}

}  // namespace veyrun
