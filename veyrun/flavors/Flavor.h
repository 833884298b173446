#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// The edition a build ships as; the entry sets it once, before anything else.
enum class Flavor { VEYRUN, Pimra, factory };

// The RTK module's own two editions.
enum class KavoEdition { veyrun, pimra };

// The running flavour and what it decides.
class F {
 public:
  // Set exactly once by the entry; a second call is a programming error.
  static void setAppFlavor(Flavor flavor);
  // Reading before the entry set it is a programming error.
  [[nodiscard]] static Flavor appFlavor();
  [[nodiscard]] static bool isSet();
  [[nodiscard]] static int flavorIndex() { return static_cast<int>(appFlavor()); }
  // The app name of the running flavour.
  [[nodiscard]] static QString title() { return titleOf(appFlavor()); }

  [[nodiscard]] static QString titleOf(Flavor flavor);
  [[nodiscard]] static KavoEdition kavoEditionOf(Flavor flavor);
  // The company name in the current language.
  [[nodiscard]] static QString company();

  // Lets a test run the entry's one-time setting again.
  static void resetForTest();
};

}  // namespace veyrun
