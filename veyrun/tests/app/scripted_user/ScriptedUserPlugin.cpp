// The scripted user as a Qt generic plug-in: the app loads it like any input device driver
// when started with "-plugin veyrunscripteduser:<script>".
#include <QGenericPlugin>

#include "ScriptedUser.h"

namespace veyrun::test {

class ScriptedUserPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "scripted_user.json")

 public:
  QObject* create(const QString& key, const QString& script) override {
    if (key.compare(QLatin1String("veyrunscripteduser"), Qt::CaseInsensitive) != 0) return nullptr;
    // The application deletes the generic plug-ins' objects when it ends.
    return new ScriptedUser(script);
  }
};

}  // namespace veyrun::test

#include "ScriptedUserPlugin.moc"
