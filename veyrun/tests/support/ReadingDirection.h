#pragma once

// Probes of a screen's reading direction: where a control stands across its window, what the
// window shows of it, whether one picture is another seen in a mirror; and the app's language
// switched as its locale holder switches it.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include "app/AppController.h"
#include "app/Global.h"
#include "app/GlobalConfig.h"
#include "app/Preferences.h"
#include "generated/runtime/LocalizationDelegate.h"
#include "support/MemorySecureStore.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// Where an item's middle lies across its window: 0 at the left edge, 1 at the right.
inline double across(const QQuickItem& item) {
  return item.mapToScene(QPointF(item.width() / 2, 0)).x() / item.window()->width();
}

// An Arabic letter: the Arabic blocks and their presentation forms.
inline bool isArabic(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
         (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

// The texts that hold an Arabic letter.
inline QStringList withArabic(const QStringList& texts) {
  QStringList found;
  for (const QString& text : texts) {
    if (std::any_of(text.begin(), text.end(), isArabic)) found.append(text);
  }
  return found;
}

// What the window shows where the item stands, in the window's pixels.
inline QImage shownOf(const QQuickItem& item) {
  const QImage frame = item.window()->grabWindow();
  const QRectF area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
  const qreal ratio = frame.devicePixelRatio();
  return frame.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
}

// Whether `image` is `other` seen in a mirror: of the pixels where the two differ as they
// stand, at most a fifth still differ once one is mirrored, and the two do differ (a picture
// the same either way tells nothing). A control at the far edge may land a pixel off the grid
// it had, so the mirror may stand one pixel to either side.
inline bool isMirrorImage(const QImage& image, const QImage& other) {
  if (image.size() != other.size() || image.isNull()) return false;
  const QImage a = image.convertToFormat(QImage::Format_RGB32);
  const QImage b = other.convertToFormat(QImage::Format_RGB32);
  const auto unlike = [](QRgb p, QRgb q) {
    return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q)) >
           96;
  };
  int asTheyStand = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) asTheyStand += unlike(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
  }
  const auto mirroredAt = [&](int shift) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const int from = std::clamp(a.width() - 1 - x + shift, 0, a.width() - 1);
        differ += unlike(a.pixel(x, y), b.pixel(from, y)) ? 1 : 0;
      }
    }
    return differ;
  };
  const int mirrored = std::min({mirroredAt(-1), mirroredAt(0), mirroredAt(1)});
  return asTheyStand >= 8 && mirrored * 5 <= asTheyStand;
}

// The app's language, switched as the shell's locale holder switches it: the catalogues load
// and every window turns to the language's reading direction. The direction is the whole
// application's, so English comes back when this goes.
class AppLanguage {
 public:
  // On the app's global state, whose locale the screens read.
  explicit AppLanguage(Global& global) : app(std::make_unique<AppController>(global)) {}
  // On a global state of its own, whose preferences live in a folder of its own (the process's
  // folders stay the test's); `families` are text families loaded and told at each switch as
  // well, for screens shown without the app's message seam.
  explicit AppLanguage(std::vector<const l10n::LocalizationDelegate*> families = {})
      : own(std::make_unique<Global>(ownDeps())),
        app(std::make_unique<AppController>(*own)),
        families(std::move(families)) {}
  ~AppLanguage() { static_cast<void>(use(QStringLiteral("en"))); }
  AppLanguage(const AppLanguage&) = delete;
  AppLanguage& operator=(const AppLanguage&) = delete;

  // Switches to the language of `languageTag` ("ar", "en"); true once its texts are in.
  [[nodiscard]] bool use(const QString& languageTag) {
    bool loaded = false;
    const auto connection =
        QObject::connect(app.get(), &AppController::textsLoaded, [&loaded] { loaded = true; });
    app->setLocaleTag(languageTag);
    const bool done = waitUntil([&loaded] { return loaded; });
    QObject::disconnect(connection);
    for (const l10n::LocalizationDelegate* family : families) {
      await(family->load(l10n::LocaleId::fromCodes(languageTag)));
      family->notifyBindings();
    }
    return done;
  }

 private:
  GlobalDeps ownDeps() {
    GlobalDeps deps;
    deps.prefs = std::make_unique<Preferences>(folder.filePath(QStringLiteral("prefs.ini")));
    deps.secureStore = std::make_unique<MemorySecureStore>(secrets);
    deps.settings.projDbSource = folder.filePath(QStringLiteral("missing-proj.db"));
    return deps;
  }

  QTemporaryDir folder;
  std::map<QString, QString> secrets;
  std::unique_ptr<Global> own;
  std::unique_ptr<AppController> app;
  std::vector<const l10n::LocalizationDelegate*> families;
};

}  // namespace veyrun::test
