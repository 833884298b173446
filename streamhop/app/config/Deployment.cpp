/*
 * Locates the installation's YAML file and reads it into a Deployment. LoadDeployment wraps
 * readDeployment, which sets the built-in listen addresses, lets the file override them and the
 * waits, and then insists on a broker and a list of ICE servers. The readers rely on YamlSection
 * leaving a value alone when its key is missing, so defaults must be in place before they run. The
 * first error ends the load and no partial Deployment is returned.
 */
#include "app/config/Deployment.h"

#include <climits>

#include <QDir>

#include "app/config/YamlDocument.h"
#include "app/config/YamlSection.h"

namespace streamhop {
namespace {

// The current wait goes in as the default: with "reconnect" missing, 5000 ms goes in and comes out
// again. 0 is accepted, a negative number is an error.
Result<void> readWait(const YamlSection& waits, const char* key, std::chrono::milliseconds& value) {
  int ms = static_cast<int>(value.count());
  if (auto r = waits.readInt(key, ms, 0, INT_MAX); !r) return r;
  value = std::chrono::milliseconds(ms);
  return {};
}

Result<void> readSystem(const YamlSection& root, System& system) {
  const auto s = root.section("system");
  if (!s) return tl::unexpected(s.error());
  if (auto r = s->readText("httpHost", system.HttpHost); !r) return r;
  if (auto r = s->readText("wsHost", system.WsHost); !r) return r;
  // In the file "waits" stands beside "system", not inside it, although the values are stored in
  // System.
  const auto w = root.section("waits");
  if (!w) return tl::unexpected(w.error());
  Waits& waits = system.waits;
  for (const auto& r :
       {readWait(*w, "linkRetry", waits.linkRetry), readWait(*w, "localRetry", waits.localRetry),
        readWait(*w, "reconnect", waits.reconnect),
        readWait(*w, "peerConnect", waits.peerConnect)}) {
    if (!r) return r;
  }
  return {};
}

Result<void> readIceServers(const YamlSection& root, const QString& path,
                            std::vector<ICEServer>& servers) {
  const YAML::Node list = root.node("iceServers");
  // An empty list is allowed: host candidates only (a closed network, or tests).
  if (!list.IsDefined() || !list.IsSequence()) {
    return failure(root.where("iceServers", list) + QStringLiteral(" must list the ICE servers"));
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The index counts from 0 and becomes part of the key path, so an error in the second entry
    // names "iceServers[1].url".
    const auto entry = YamlSection::of(list[i], path, QStringLiteral("iceServers[%1]").arg(i));
    if (!entry) return tl::unexpected(entry.error());
    ICEServer server;
    if (auto r = entry->readText("url", server.Url); !r) return r;
    if (auto r = entry->readText("username", server.Username); !r) return r;
    if (auto r = entry->readText("password", server.Password); !r) return r;
    // An empty entry passes as an empty section and is caught here by its missing url. A missing
    // username or password is accepted and stays empty.
    if (server.Url.isEmpty()) {
      // The entry itself is passed for the line number, since an absent url has none.
      return failure(entry->where("url", list[i]) + QStringLiteral(" must be given"));
    }
    servers.push_back(server);
  }
  return {};
}

Result<Deployment> readDeployment(const QString& path);

}  // namespace

QString deploymentPath(const QString& programDir) {
  // A variable that is set but empty counts as not set.
  const QString overridden = qEnvironmentVariable(deploymentPathVariable);
  if (!overridden.isEmpty()) return overridden;
  return QDir(programDir).filePath(QStringLiteral("streamhop.deploy.yaml"));
}

namespace {

Result<Deployment> readDeployment(const QString& path) {
  const auto document = loadYamlFile(path);
  if (!document) return tl::unexpected(document.error());
  const auto root = YamlSection::of(*document, path, QString());
  if (!root) return tl::unexpected(root.error());

  Deployment deployment;
  // Web mode obeys whoever reaches it: this host only, unless the installation says so.
  deployment.System.HttpHost = QStringLiteral("127.0.0.1:8001");
  deployment.System.WsHost = QStringLiteral("127.0.0.1:8002");
  if (auto r = readSystem(*root, deployment.System); !r) return tl::unexpected(r.error());

  const auto mqtt = root->section("mqtt");
  if (!mqtt) return tl::unexpected(mqtt.error());
  if (auto r = mqtt->readText("broker", deployment.Mqtt.Broker); !r) {
    return tl::unexpected(r.error());
  }
  // A broker that is absent, null or empty text ends here alike, because readText reports none of
  // these.
  if (deployment.Mqtt.Broker.isEmpty()) {
    return failure(mqtt->where("broker", mqtt->node("broker")) + QStringLiteral(" must be given"));
  }
  if (auto r = readIceServers(*root, path, deployment.ICEServers); !r) {
    return tl::unexpected(r.error());
  }
  return deployment;
}

}  // namespace

Result<Deployment> LoadDeployment(const QString& path) {
  try {
    return readDeployment(path);
  } catch (const YAML::Exception& e) {
    return failure(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
  }
}

}  // namespace streamhop
