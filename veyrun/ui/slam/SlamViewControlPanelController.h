#pragma once

#include <QObject>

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

 public:
  // Shown until the viewer's values are read.
  static constexpr double initialPointSize = 3.0;
  static constexpr double initialModelResolution = 0.3;

  // `engine` outlives the controller.
  explicit SlamViewControlPanelController(CloudEnginManager& engine, QObject* parent = nullptr);
  ~SlamViewControlPanelController() override;

  [[nodiscard]] double pointSize() const { return size; }
  [[nodiscard]] bool isXray() const { return xray; }
  [[nodiscard]] double modelResolution() const { return resolution; }

  Q_INVOKABLE virtual void onInit();
  // Reads the three values from the viewer.
  Q_INVOKABLE virtual void initValue();
  // Toggles X-ray rendering.
  Q_INVOKABLE virtual void setRenderMode();
  Q_INVOKABLE virtual void setModelResolutions(double value);
  Q_INVOKABLE virtual void setPointSize(double value);

 signals:
  void pointSizeChanged();
  void isXrayChanged();
  void modelResolutionChanged();

 protected:
  [[nodiscard]] CloudEnginManager& viewer() const { return engine; }
  void storePointSize(double value);

 private:
  void storeXray(bool value);
  void storeModelResolution(double value);

  CloudEnginManager& engine;
  double size = initialPointSize;
  bool xray = false;
  double resolution = initialModelResolution;
};

}  // namespace veyrun
