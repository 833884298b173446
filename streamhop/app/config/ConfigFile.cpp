/*
 * Reads "config.yaml" into a Config and saves it so that the old file stays whole until the new
 * one is complete. Reading goes from the parsed document through its root section to the server
 * and relay parts, then copies in the deployment's settings. Saving emits only those two parts,
 * writes them to a temporary file in the same folder and renames it over the target. SaveConfig
 * and RemoveConfigLeftovers share the hidden name prefix, so the removal must not run while a save
 * is under way: it would delete the file being written.
 */
#include "app/config/ConfigFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <QDir>
#include <QFileInfo>

#include <yaml-cpp/yaml.h>

#include "app/config/YamlDocument.h"
#include "app/config/YamlSection.h"

namespace streamhop {
namespace {

// Ports are read with 0 as the lower bound, because 0 is also what a missing port stands at;
// CheckRelay is what insists on 1-65535.
constexpr int maxPort = 65535;

// A missing section reads as an empty one, so both fields then keep their defaults and no error
// arises.
Result<void> readServer(const YamlSection& root, Server& server) {
  const auto section = root.section("server");
  if (!section) return tl::unexpected(section.error());
  if (auto r = section->readText("deviceSn", server.DeviceSN); !r) return r;
  return section->readText("secret", server.Secret);
}

Result<void> readRelay(const YamlSection& root, Relay& relay) {
  const auto s = root.section("relay");
  if (!s) return tl::unexpected(s.error());
  // The list runs all ten reads before the loop looks at a result, so after an error relay may be
  // partly filled; readConfig then drops the whole Config. The first failure in this order is the
  // one reported.
  for (const auto& r : {
           s->readText("videoConnectionType", relay.VideoConnectType),
           s->readText("videoLocalIp", relay.VideoLocalIp),
           s->readInt("videoLocalPort", relay.VideoLocalPort, 0, maxPort),
           s->readText("videoDesIp", relay.VideoDesIp),
           s->readInt("videoDesPort", relay.VideoDesPort, 0, maxPort),
           s->readText("protocolConnectionType", relay.ProtocolConnectType),
           s->readText("protocolLocalIp", relay.ProtocolLocalIp),
           s->readInt("protocolLocalPort", relay.ProtocolLocalPort, 0, maxPort),
           s->readText("protocolDesIp", relay.ProtocolDesIp),
           s->readInt("protocolDesPort", relay.ProtocolDesPort, 0, maxPort),
       }) {
    if (!r) return r;
  }
  return {};
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

// The keys must stay the same as in readServer and readRelay, or a saved value is ignored at the
// next start. Texts are double-quoted, so that one reading "null" comes back as a text and not as
// a null, which readText would skip.
std::string emitConfig(const Config& config) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "server" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "deviceSn" << YAML::Value << YAML::DoubleQuoted
      << utf8(config.Server.DeviceSN);
  out << YAML::Key << "secret" << YAML::Value << YAML::DoubleQuoted << utf8(config.Server.Secret);
  out << YAML::EndMap;
  const Relay& r = config.Relay;
  out << YAML::Key << "relay" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "videoConnectionType" << YAML::Value << YAML::DoubleQuoted
      << utf8(r.VideoConnectType);
  out << YAML::Key << "videoLocalIp" << YAML::Value << YAML::DoubleQuoted << utf8(r.VideoLocalIp);
  out << YAML::Key << "videoLocalPort" << YAML::Value << r.VideoLocalPort;
  out << YAML::Key << "videoDesIp" << YAML::Value << YAML::DoubleQuoted << utf8(r.VideoDesIp);
  out << YAML::Key << "videoDesPort" << YAML::Value << r.VideoDesPort;
  out << YAML::Key << "protocolConnectionType" << YAML::Value << YAML::DoubleQuoted
      << utf8(r.ProtocolConnectType);
  out << YAML::Key << "protocolLocalIp" << YAML::Value << YAML::DoubleQuoted
      << utf8(r.ProtocolLocalIp);
  out << YAML::Key << "protocolLocalPort" << YAML::Value << r.ProtocolLocalPort;
  out << YAML::Key << "protocolDesIp" << YAML::Value << YAML::DoubleQuoted << utf8(r.ProtocolDesIp);
  out << YAML::Key << "protocolDesPort" << YAML::Value << r.ProtocolDesPort;
  out << YAML::EndMap;
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

// Reads errno, so it must be called before anything else can change it. SaveConfig builds the
// message in its return statement, ahead of the close and unlink in the destructor of TempFile.
QString systemError(const QString& what, const QString& path) {
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  // The path must end in "XXXXXX": mkstemp overwrites these letters in place, so the member then
  // holds the real name for the rename, the unlink and the messages. On failure descriptor is -1
  // and the destructor does nothing.
  explicit TempFile(QByteArray path) : path(std::move(path)) {
    descriptor = ::mkstemp(this->path.data());  // mkstemp creates the file with mode 0600
  }
  ~TempFile() {
    if (descriptor >= 0) ::close(descriptor);
    if (!renamed && descriptor >= 0) ::unlink(path.constData());
  }
  // A copy would close the same descriptor and unlink the same file a second time.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  [[nodiscard]] bool isOpen() const { return descriptor >= 0; }
  // One write may take less than it was given: if 500 of 800 bytes went out, the next turn offers
  // the last 300. An interrupted call is repeated, any other failure stops the save. The fsync
  // must come before the rename, or a power cut could leave the final name on an incomplete file.
  [[nodiscard]] bool writeAll(const std::string& text) const {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(descriptor, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return ::fsync(descriptor) == 0;
  }
  // The rename swaps the file in one step, which works only within one file system; creating the
  // temporary file in the target's own folder sees to that. A failed rename leaves the flag false,
  // so the destructor removes the file.
  [[nodiscard]] bool renameTo(const QByteArray& target) {
    renamed = ::rename(path.constData(), target.constData()) == 0;
    return renamed;
  }
  [[nodiscard]] QString name() const { return QString::fromLocal8Bit(path); }

 private:
  QByteArray path;
  int descriptor = -1;
  bool renamed = false;
};

Result<Config> readConfig(const QString& path, const Deployment& fixed);

}  // namespace

Result<Config> InitConfig(const QString& path, const Deployment& fixed) {
  if (path.isEmpty()) return failure(QStringLiteral("config file must be provided"));
  // loadYamlFile already turns parse exceptions into errors; this catch is for those thrown while
  // the nodes are being read.
  try {
    return readConfig(path, fixed);
  } catch (const YAML::Exception& e) {
    return failure(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
  }
}

namespace {

Result<Config> readConfig(const QString& path, const Deployment& fixed) {
  const auto document = loadYamlFile(path);
  if (!document) return tl::unexpected(document.error());
  const auto root = YamlSection::of(*document, path, QString());
  if (!root) return tl::unexpected(root.error());

  Config config;
  if (auto r = readServer(*root, config.Server); !r) return tl::unexpected(r.error());
  if (auto r = readRelay(*root, config.Relay); !r) return tl::unexpected(r.error());
  // Taken from the deployment alone: a "system" or "mqtt" key in "config.yaml" is not even looked
  // at.
  config.System = fixed.System;
  config.Mqtt = fixed.Mqtt;
  config.ICEServers = fixed.ICEServers;
  return config;
}

}  // namespace

namespace {

// A save in progress: hidden, and named so that nothing takes it for the configuration.
QString savingPrefix(const QFileInfo& info) {
  // "config.yaml" gives ".config.yaml.saving-", to which SaveConfig adds the six letters mkstemp
  // replaces.
  return QLatin1Char('.') + info.fileName() + QStringLiteral(".saving-");
}

// What a save of an older release left: the file's name, a dot and mkstemp's six letters and
// digits, owner-only. A name of lower-case letters alone ("config.yaml.backup") is a person's.
bool isOlderSaveLeftover(const QFileInfo& entry, const QString& fileName) {
  const QString name = entry.fileName();
  // The 7 counts the dot and six characters: "config.yaml.aB3xYz" has 11 + 7 = 18.
  if (name.size() != fileName.size() + 7 || !name.startsWith(fileName + QLatin1Char('.'))) {
    return false;
  }
  const QString suffix = name.right(6);
  bool machineMade = false;
  for (const QChar c : suffix) {
    if (c.unicode() > 0x7f || !c.isLetterOrNumber()) return false;
    // Digits and capitals are both not lower-case, so one of either is enough. A leftover that
    // happens to have six lower-case letters is kept, rather than risk a person's file.
    if (!c.isLower()) machineMade = true;
  }
  // Qt reports the owner's rights and the current user's separately, hence both pairs. The match
  // is exact: one further right, such as reading by the group, keeps the file.
  return machineMade && entry.permissions() == (QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadUser | QFile::WriteUser);
}

}  // namespace

int RemoveConfigLeftovers(const QString& path) {
  if (path.isEmpty()) return 0;
  const QFileInfo info(path);
  const QString saving = savingPrefix(info);
  int removed = 0;
  // Hidden has to be asked for, because the names of unfinished saves begin with a dot.
  const QFileInfoList entries =
      info.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink() || !entry.isFile()) continue;
    if (entry.fileName().startsWith(saving) || isOlderSaveLeftover(entry, info.fileName())) {
      // A file that cannot be removed is left out of the count and does not stop the others.
      if (QFile::remove(entry.absoluteFilePath())) ++removed;
    }
  }
  return removed;
}

Result<void> SaveConfig(const Config& config, const QString& path) {
  if (path.isEmpty()) return failure(QStringLiteral("config file must be provided"));
  const QFileInfo info(path);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  TempFile temp(QFile::encodeName(info.absoluteDir().filePath(savingPrefix(info) + "XXXXXX")));
  if (!temp.isOpen())
    return failure(systemError(QStringLiteral("cannot create a file beside"), path));
  if (!temp.writeAll(emitConfig(config))) {
    return failure(systemError(QStringLiteral("cannot write"), temp.name()));
  }
  if (!temp.renameTo(target)) return failure(systemError(QStringLiteral("cannot replace"), path));
  // The new name survives a power cut only once the folder is on the disk too.
  const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a folder that cannot be opened or synced does not
  // turn the save into a failure.
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace streamhop
