#pragma once

#include <QObject>
#include <QString>

namespace veyrun {

class CloudEnginManager;

// The view control panel's state: X-ray rendering, point size and the displayed model's
// resolution. Every value starts from the viewer and every change goes straight to it; the
// panel keeps no settings of its own. Viewer failures leave the shown value as it was and
// are logged. UI thread only.
class SlamViewControlPanelController : public QObject {
  Q_OBJECT
  Q_PROPERTY(double pointSize READ pointSize NOTIFY pointSizeChanged)
  Q_PROPERTY(bool isXray READ isXray NOTIFY isXrayChanged)
  Q_PROPERTY(double modelResolution READ modelResolution NOTIFY modelResolutionChanged)
  Q_PROPERTY(QString pointSizeTitle READ pointSizeTitle NOTIFY pointSizeChanged)
  Q_PROPERTY(QString resolutionTitle READ resolutionTitle NOTIFY modelResolutionChanged)
  // Where the sliders' handles rest: the viewer's value, held inside the slider's range.
  Q_PROPERTY(double pointSizeSliderValue READ pointSizeSliderValue NOTIFY pointSizeChanged)
  Q_PROPERTY(double resolutionSliderValue READ resolutionSliderValue NOTIFY modelResolutionChanged)
  Q_PROPERTY(double minPointSize MEMBER minPointSize CONSTANT)
  Q_PROPERTY(double maxPointSize MEMBER maxPointSize CONSTANT)
  Q_PROPERTY(double minModelResolution MEMBER minModelResolution CONSTANT)
  Q_PROPERTY(double maxModelResolution MEMBER maxModelResolution CONSTANT)

 public:
  // Shown until the viewer's values are read.
  static constexpr double initialPointSize = 3.0;
  static constexpr double initialModelResolution = 0.3;
  static constexpr double minPointSize = 1.0;
  static constexpr double maxPointSize = 5.0;
  static constexpr double minModelResolution = 0.02;
  static constexpr double maxModelResolution = 0.3;

  // " (" + the value with two decimals + ")": the value part of the panels' slider titles.
  [[nodiscard]] static QString bracketedValue(double value);

  // `engine` outlives the controller.
  explicit SlamViewControlPanelController(CloudEnginManager& engine, QObject* parent = nullptr);
  ~SlamViewControlPanelController() override;

  [[nodiscard]] double pointSize() const { return state.pointSize; }
  [[nodiscard]] bool isXray() const { return state.isXray; }
  [[nodiscard]] double modelResolution() const { return state.modelResolution; }
  // "Point size (3.00)", "Resolution (0.30)": the viewer's values, also outside the ranges.
  [[nodiscard]] QString pointSizeTitle() const;
  [[nodiscard]] QString resolutionTitle() const;
  [[nodiscard]] double pointSizeSliderValue() const;
  [[nodiscard]] double resolutionSliderValue() const;

  Q_INVOKABLE virtual void onInit();
  // Reads the three values from the viewer.
  Q_INVOKABLE virtual void initValue();
  // Toggles X-ray rendering.
  Q_INVOKABLE virtual void setRenderMode();
  Q_INVOKABLE virtual void setModelResolutions(double value);
  Q_INVOKABLE virtual void setPointSize(double value);

 signals:
  // One signal per value: the home console built on this panel follows each on its own.
  void pointSizeChanged();
  void isXrayChanged();
  void modelResolutionChanged();

 protected:
  [[nodiscard]] CloudEnginManager& viewer() const { return engine; }
  void storePointSize(double value);

 private:
  struct State {
    double pointSize = initialPointSize;
    bool isXray = false;
    double modelResolution = initialModelResolution;
    bool operator==(const State&) const = default;
  };
  // Assigns, then notifies each value that differs.
  void setState(State next);
  void storeXray(bool value);
  void storeModelResolution(double value);

  CloudEnginManager& engine;
  State state;
};

}  // namespace veyrun
