#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace streamhop {

// A stable id for this computer that does not give away the OS machine id (the OS asks that
// it stay on the machine): a UUID keyed by that id and the application's own key, so each
// program that uses it sees another value. Without a readable machine id, an id of our own is
// kept in a file, made on first use. Qt Core only, so the desktop app builds it too.
class KeyedMachineId {
 public:
  // Told of each file that exists but cannot be read: its path and the reason.
  using ReadProblem = std::function<void(const QString& path, const QString& reason)>;

  struct Id {
    QString text;      // a UUID text, never empty
    bool kept = true;  // false: a new id that could not be stored serves this run only
  };

  // machineIdPaths: tried in order; storedIdPath: our own id file.
  KeyedMachineId(QByteArray applicationKey, QStringList machineIdPaths, QString storedIdPath,
                 ReadProblem onReadProblem);

  // "/etc/machine-id", then "/var/lib/dbus/machine-id".
  [[nodiscard]] static QStringList standardMachineIdPaths();
  // name under the user's config folder.
  [[nodiscard]] static QString userConfigFile(const QString& name);

  [[nodiscard]] Id value() const;

 private:
  [[nodiscard]] QString readTrimmed(const QString& path) const;
  [[nodiscard]] QString fromMachineId(const QString& machineId) const;

  QByteArray applicationKey;
  QStringList machineIdPaths;
  QString storedIdPath;
  ReadProblem onReadProblem;
};

}  // namespace streamhop
