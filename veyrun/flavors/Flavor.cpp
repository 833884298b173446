/*
 * Keeps the process-wide flavour in one static optional and derives the title and the edition from
 * a flavour.
 */
#include "flavors/Flavor.h"

#include <QtGlobal>

#include "app/Messages.h"

namespace veyrun {
namespace {
std::optional<Flavor>& running() {
  static std::optional<Flavor> flavor;
  return flavor;
}
}  // namespace

void F::setAppFlavor(Flavor flavor) {
  Q_ASSERT_X(!running(), "F::setAppFlavor", "the flavour is set once");
  running() = flavor;
}

Flavor F::appFlavor() {
  Q_ASSERT_X(running(), "F::appFlavor", "read before the entry set it");
  // Where assertions are compiled out, an unset flavour reads as VEYRUN.
  return running().value_or(Flavor::VEYRUN);
}

bool F::isSet() {
  return running().has_value();
}

QString F::titleOf(Flavor flavor) {
  switch (flavor) {
    case Flavor::VEYRUN:
      return QStringLiteral("VEYRUN");
    case Flavor::Pimra:
      return QStringLiteral("Pimra");
    case Flavor::factory:
      return QStringLiteral("VEYRUN工厂版");
  }
  // Reached only by a value outside the enumerators.
  return {};
}

KavoEdition F::kavoEditionOf(Flavor flavor) {
  // The factory flavour shares the veyrun edition.
  return flavor == Flavor::Pimra ? KavoEdition::pimra : KavoEdition::veyrun;
}

QString F::company() {
  return Messages::text(QStringLiteral("companyOrvel"), QStringLiteral("OrvelRobotics"));
}

void F::resetForTest() {
  running().reset();
}

}  // namespace veyrun
