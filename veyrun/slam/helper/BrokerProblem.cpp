/*
 * Puts the reason for a missing broker connection into words, switching on its kind and asking
 * Messages anew at each call, so no text is kept here.
 */
#include "slam/helper/BrokerProblem.h"

#include "app/Messages.h"

namespace veyrun {

QString brokerProblemText(const BrokerProblem& problem) {
  switch (problem.kind) {
    case BrokerProblem::Kind::none:
      break;
    case BrokerProblem::Kind::noPasswordSuffix:
      // The preference is named only in the log: a user cannot act on its name.
      return Messages::text(QStringLiteral("internetNotSetUp"),
                            QStringLiteral("The Internet preview is not set up on this computer "
                                           "yet. Ask your supplier for its access settings."));
    case BrokerProblem::Kind::refused:
      // The address and the code go in twice: filled into the English sentence, and as a list in
      // the same order as %1 and %2.
      return Messages::text(QStringLiteral("internetServerRefused"),
                            QStringLiteral("The preview server %1 refused the connection (code %2)")
                                .arg(problem.broker)
                                .arg(problem.refusalCode),
                            {problem.broker, QString::number(problem.refusalCode)});
    case BrokerProblem::Kind::unreachable:
      return Messages::text(
          QStringLiteral("internetServerUnreachable"),
          QStringLiteral("The preview server %1 cannot be reached. Retrying…").arg(problem.broker),
          {problem.broker});
  }
  // Reached for none. The switch has no default, so a compiler can warn of a new kind without
  // words.
  return {};
}

}  // namespace veyrun
