// The phone-number input's QML on its real controller with libphonenumber itself, and the
// country list on its own as the device settings show it.
#include <memory>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "support/QuickWaits.h"
#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

namespace veyrun {
namespace {

// Makes the controls of one test function and records what their owner hears.
class PhoneHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString lastNumber MEMBER lastNumber NOTIFY reported)
  Q_PROPERTY(bool lastValid MEMBER lastValid NOTIFY reported)
  Q_PROPERTY(int reportCount MEMBER reportCount NOTIFY reported)
  Q_PROPERTY(QString lastPicked MEMBER lastPicked NOTIFY reported)

 public:
  // A control as the account screens build it: `options` may set isoCode, number, kind
  // ("DIALOG", "DROPDOWN", "BOTTOM_SHEET"), inField, language, invalidMessage and countryCodes.
  Q_INVOKABLE QObject* input(const QVariantMap& options) {
    forget();
    PhoneInputSettings settings;
    const QString kind = options.value("kind", "DIALOG").toString();
    settings.selectorConfig.selectorKind = kind == "DROPDOWN" ? PhoneInputSelectorType::DROPDOWN
                                           : kind == "BOTTOM_SHEET"
                                               ? PhoneInputSelectorType::BOTTOM_SHEET
                                               : PhoneInputSelectorType::DIALOG;
    settings.selectorConfig.selectorInField = options.value("inField", true).toBool();
    settings.invalidMessage = options.value("invalidMessage", "Wrong phone number").toString();
    settings.languageCode = options.value("language", "en").toString();
    if (options.contains("countryCodes"))
      settings.countryCodes = options.value("countryCodes").toStringList();
    const QString number = options.value("number").toString();
    settings.initialNumber =
        PhoneNumber(number.isEmpty() ? std::nullopt : std::optional<QString>(number), std::nullopt,
                    options.value("isoCode", "CN").toString());
    auto state = std::make_unique<InputWidgetState>(std::move(settings),
                                                    PhoneNumberUtil::withLibPhoneNumber());
    connect(state.get(), &InputWidgetState::numberChanged, this,
            [this](const PhoneNumber& heard) { lastNumber = heard.phoneNumber().value_or(""); });
    connect(state.get(), &InputWidgetState::numberValidated, this, [this](bool valid) {
      lastValid = valid;
      ++reportCount;
      emit reported();
    });
    return keep(std::move(state));
  }

  // The list alone, over the whole table, as the Wi-Fi country setting opens it.
  Q_INVOKABLE QObject* countryList(const QString& language) {
    forget();
    auto list =
        std::make_unique<CountrySearchListModel>(CountryProvider::getCountriesData({}), language);
    connect(list.get(), &CountrySearchListModel::picked, this, [this](const QString& code) {
      lastPicked = code;
      emit reported();
    });
    return keep(std::move(list));
  }

  Q_INVOKABLE void setClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
  }

  // Arabic as an app in Arabic runs: right-to-left layout and the Arabic locale.
  Q_INVOKABLE void setArabic(bool arabic) {
    QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
    QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  }

  // Saves what the window shows into the VEYRUN_PHONE_SCREENSHOTS folder.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    const QString folder = qEnvironmentVariable("VEYRUN_PHONE_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    return item->window()->grabWindow().save(folder + '/' + name + ".png");
  }

 signals:
  void reported();

 private:
  void forget() {
    lastNumber.clear();
    lastValid = false;
    reportCount = 0;
    lastPicked.clear();
  }
  QObject* keep(std::unique_ptr<QObject> object) {
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    // Earlier controls stay until the end, as items of the last test may still be going away.
    owned.push_back(std::move(object));
    return owned.back().get();
  }

  QString lastNumber;
  bool lastValid = false;
  int reportCount = 0;
  QString lastPicked;
  std::vector<std::unique_ptr<QObject>> owned;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("phoneHarness"), &harness);
  }

 private:
  PhoneHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(phone_input, veyrun::Setup)

#include "PhoneInputQuickTest.moc"
