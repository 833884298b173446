#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include "app/ShellController.h"
#include "app/SupportedLocale.h"

namespace veyrun {

class AppController;

// The desktop language page's state: the chosen entry of the selectable
// languages, and the flag the shell toggles on every menu selection. Made once
// app-wide by the shell's first build. UI thread only.
class DesktopController : public QObject, public DesktopMenuFlag {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the shell's first build")
  // The current entry's native name; the list's first when the app's locale
  // matches no entry.
  Q_PROPERTY(QString currentName READ currentName NOTIFY currentChanged)
  // The current entry's place in `localeNames`; -1 when none matches.
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
  // The native names of the selectable languages, in menu order.
  Q_PROPERTY(QStringList localeNames READ localeNames CONSTANT)
  Q_PROPERTY(bool menuFlag READ menuFlag NOTIFY menuFlagChanged)

 public:
  // `app` outlives the controller.
  explicit DesktopController(AppController& app, QObject* parent = nullptr);

  // The current entry := the first whose language tag equals the app locale's.
  void onInit();
  // Switches the app's language, then marks the locale's entry as current.
  void setLocale(const SupportedLocale& locale);
  // The entry at `index` of `localeNames`; an index off the list does nothing.
  Q_INVOKABLE void setLocaleAt(int index);

  [[nodiscard]] const std::optional<LocaleConfig>& current() const { return state.selected; }
  [[nodiscard]] QString currentName() const;
  [[nodiscard]] int currentIndex() const;
  [[nodiscard]] QStringList localeNames() const;
  [[nodiscard]] bool menuFlag() const { return flag; }

  void toggleMenuFlag() override;

 Q_SIGNALS:
  void currentChanged();
  void menuFlagChanged();

 private:
  struct State {
    std::optional<LocaleConfig> selected;
    // An entry is its locale and name.
    bool operator==(const State& other) const {
      return selected.has_value() == other.selected.has_value() &&
             (!selected || (selected->locale == other.selected->locale &&
                            selected->name == other.selected->name));
    }
  };
  void setState(State next);
  void select(std::optional<LocaleConfig> entry);

  AppController& app;
  State state;
  // The shell's, flipped on every menu selection: each flip is news, so it keeps its own
  // signal.
  bool flag = false;
};

}  // namespace veyrun
