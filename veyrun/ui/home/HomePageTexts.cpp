/*
 * Turns scanner status and byte counts into display strings. The functions keep no state, and a
 * status that is absent gives the placeholder instead of a guessed state.
 */
#include "ui/home/HomePageTexts.h"

#include "app/Messages.h"
#include "utils/FormatterUtil.h"

namespace veyrun {
namespace {

// Tested as a mask, so other bits do not matter: 0xC & 0x8 is 0x8 and reads as running, while 0x7
// & 0x8 is 0 and reads as idle.
constexpr quint64 workingBit = 0x8;

}  // namespace

QString HomePageTexts::workState(const std::optional<SlamGen2Status>& status) {
  if (!status) return QString::fromLatin1(none);
  if ((status->codeCommon().code() & workingBit) != 0) {
    return Messages::text(QStringLiteral("linkPageStatusPanelWorkStateRunning"),
                          QStringLiteral("Running"));
  }
  return Messages::text(QStringLiteral("linkPageStatusPanelWorkStateIdle"), QStringLiteral("Idle"));
}

QString HomePageTexts::mappingState(const std::optional<MappingStatus>& status) {
  if (!status) return QString::fromLatin1(none);
  switch (status->state) {
    case 1:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateIdle"),
                            QStringLiteral("Idle"));
    case 2:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateInit"),
                            QStringLiteral("Initializing"));
    case 3:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateMapping"),
                            QStringLiteral("Mapping"));
    case 4:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateOptimizing"),
                            QStringLiteral("Optimizing"));
    case 5:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateSaving"),
                            QStringLiteral("Saving"));
    case 6:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateFinished"),
                            QStringLiteral("Finished"));
    case 100:
      return Messages::text(QStringLiteral("linkPageStatusPanelMappingStateError"),
                            QStringLiteral("Error"));
    // Reached by values without a case of their own, such as 0 or 7; the numbering jumps from 6 to
    // 100.
    default:
      return QStringLiteral("未知");
  }
}

QString HomePageTexts::paddedBytes(qint64 bytes) {
  // Padding never cuts: a 7-character text gets three blanks in front, and one of 12 characters is
  // returned whole, wider than the field.
  return FormatterUtil::formatBytes(static_cast<double>(bytes)).rightJustified(bytesWidth, u' ');
}

}  // namespace veyrun
