#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include "channel/ChannelRegistry.h"
#include "channel/HostPluginRegistrar.h"
#include "utils/Result.h"

namespace veyrun {

// One plug-in library: its file in the app's folder and its C export.
struct PluginLibrary {
  QString fileName;
  QByteArray exportName;
};

// Loads the plug-in libraries from one folder and registers each with its
// own registrar on the channel registry. Plug-ins stay registered for the
// life of this object; its destruction removes their channels first.
class PluginHost {
 public:
  enum class LoadError { FolderNotAbsolute, Missing, LoadFailed, NoExport };

  PluginHost(ChannelRegistry& registry, QString folder);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // The app's own plug-ins: blevo and kavo.
  [[nodiscard]] static std::vector<PluginLibrary> appPlugins();

  // Loads each library in turn. A failure writes one app-log line and the
  // next library is still loaded. Returns how many were registered.
  int loadAll(const std::vector<PluginLibrary>& libraries);
  // Loads one library by its full path in the folder (never by a bare name
  // the search path or working directory could resolve) and calls its export.
  [[nodiscard]] Result<void, LoadError> load(const PluginLibrary& library);

 private:
  struct Loaded {
    std::unique_ptr<QLibrary> library;  // never unloaded: the process may still hold its code
    std::unique_ptr<HostPluginRegistrar> registrar;
  };

  ChannelRegistry& registry;
  QString folder;
  std::vector<Loaded> loaded;
};

}  // namespace veyrun
