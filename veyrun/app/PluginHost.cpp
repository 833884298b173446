/*
 * Opens plug-in libraries by absolute path, finds the C export of each and calls it with a
 * registrar of its own. The library and registrar are kept together in `loaded` once the export
 * has returned; failures before that call leave nothing registered.
 */
#include "app/PluginHost.h"

#include <QDir>
#include <QFileInfo>

#include "channel/HostLog.h"
#include "channel/PluginApi.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

PluginHost::PluginHost(ChannelRegistry& registry, QString folder)
    : registry(registry), folder(std::move(folder)) {}

// Takes the plug-ins down in reverse order of loading, which the vector's own destructor doesn't
// promise.
PluginHost::~PluginHost() {
  while (!loaded.empty()) loaded.pop_back();
}

std::vector<PluginLibrary> PluginHost::appPlugins() {
  return {
      {QStringLiteral("libblevo_plugin.so"),
       QByteArrayLiteral("BlevoPluginCApiRegisterWithRegistrar")},
      {QStringLiteral("libkavo_plugin.so"),
       QByteArrayLiteral("KavoPluginCApiRegisterWithRegistrar")},
  };
}

int PluginHost::loadAll(const std::vector<PluginLibrary>& libraries) {
  int registered = 0;
  for (const auto& library : libraries) {
    if (const auto done = load(library); done) {
      ++registered;
    } else {
      LogUtils::e(QStringLiteral("PluginHost"), QStringLiteral("load"), done.error().detail);
    }
  }
  return registered;
}

Result<void, PluginHost::LoadError> PluginHost::load(const PluginLibrary& library) {
  // A relative folder would be resolved against the working directory, so it is refused before any
  // path is built.
  if (!QDir::isAbsolutePath(folder)) {
    return failure(LoadError::FolderNotAbsolute,
                   library.fileName + ": the plug-in folder \"" + folder + "\" is not absolute");
  }
  const QString path = QDir(folder).absoluteFilePath(library.fileName);
  if (!QFileInfo(path).isFile()) {
    return failure(LoadError::Missing, path + ": no such file");
  }
  auto handle = std::make_unique<QLibrary>(path);
  if (!handle->load()) {
    return failure(LoadError::LoadFailed, path + ": " + handle->errorString());
  }
  const auto registerPlugin = reinterpret_cast<VeyrunPluginRegisterFunction>(
      handle->resolve(library.exportName.constData()));
  if (!registerPlugin) {
    handle->unload();  // nothing of it ran, so nothing can still point into it
    return failure(LoadError::NoExport,
                   path + ": no export " + QString::fromLatin1(library.exportName));
  }
  auto registrar = std::make_unique<HostPluginRegistrar>(registry);
  // The registrar is on the heap, so moving its pointer into `loaded` leaves the object at the
  // address the plug-in saw.
  registerPlugin(registrar->handle());
  loaded.push_back({std::move(handle), std::move(registrar)});
  qCInfo(hostLog) << "plug-in registered:" << path;
  return {};
}

}  // namespace veyrun
