/*
 * Gives message functions the display text of an argument by position, and logs a select that
 * matched no case. Neither lets an incomplete call stop the message: a position past the end reads
 * as empty text.
 */
#include "generated/runtime/MessageLookup.h"

#include <cmath>

#include <QLoggingCategory>

#include "generated/runtime/AccessorBase.h"
#include "utils/log/LogUtils.h"

namespace veyrun::l10n {

Q_LOGGING_CATEGORY(accessorLog, "veyrun.l10n")

QString argumentText(const QVariantList& args, qsizetype index) {
  if (index >= args.size()) return {};
  const QVariant& value = args[index];
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // Whole doubles lose their decimals, so 3.0 shows as "3" while 2.5 goes on to the 15-digit
      // form. The finite check and the bound keep the cast within qint64.
      if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15) {
        return QString::number(static_cast<qint64>(number));
      }
      return QString::number(number, 'g', 15);
    }
    default:
      return value.toString();
  }
}

void reportMissingCase(QStringView key, const QString& choice) {
  // A caller error, but one that must not break the binding that asked.
  LogUtils::e(QStringLiteral("l10n"), QStringLiteral("select"),
              QStringLiteral("message %1 has no case for \"%2\" and no \"other\"")
                  .arg(key.toString(), choice));
}

}  // namespace veyrun::l10n
