#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace veyrun {

// The work page settings menu's page area: which of its three pages shows. The chosen page is
// kept for the whole run, so the menu reopens on it. UI thread only.
// Not final: QML registers a class it could make by deriving from it.
class SlamSettingsController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WorkPageParts opens it")
  Q_PROPERTY(int page READ page NOTIFY pageChanged)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)

 public:
  static constexpr int regularPage = 0;
  static constexpr int previewPage = 1;
  static constexpr int wifiPage = 2;

  using QObject::QObject;

  [[nodiscard]] int page() const;
  [[nodiscard]] static int pageCount() { return 3; }
  // Jumps at once; an index outside the menu is ignored.
  Q_INVOKABLE void toPage(int index);
  // The rail button of the page shown is disabled.
  [[nodiscard]] Q_INVOKABLE bool isPageEnabled(int index) const { return index != page(); }

  // Back to the first page, as at the app's start, so that each test starts there.
  static void resetForTests();

 signals:
  void pageChanged();
};

}  // namespace veyrun
