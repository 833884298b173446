#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QUrl>

namespace veyrun {
class Navigator;
class Preferences;
class ToastService;
}  // namespace veyrun

namespace kavo {

class CameraProvider;
class ModalLayer;
class ProjectRepository;

// What the coordinate point pages stand on.
struct CoordPageDeps {
  // The run's services, reached when a page first needs them.
  std::function<ProjectRepository&()> projects;
  std::function<veyrun::ToastService&()> toasts;
  ModalLayer& modal;
  veyrun::Navigator& navigator;
  std::function<const veyrun::Preferences&()> preferences;
  // The folder holding "kavo/".
  QUrl root;
  // The module's locale name ("zh_CN", "en").
  std::function<QString()> localeName;
  // The computer's cameras, made for each camera page.
  std::function<std::unique_ptr<CameraProvider>()> camera;
  // Where a capture is written before it is saved.
  std::function<QString()> capturePath;

  [[nodiscard]] QUrl page(const QString& path) const { return root.resolved(QUrl(path)); }
};

}  // namespace kavo
