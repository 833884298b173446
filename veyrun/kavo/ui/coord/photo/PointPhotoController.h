#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include "kavo/ui/coord/CoordPageDeps.h"
#include "kavo/ui/coord/photo/PointPhotoViewBloc.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"

namespace kavo {

// What the photo thumbnail, the gallery and the camera page bind to for one point: its
// photos, the gallery's title and index, the confirmation of a capture and the way to the
// camera and the gallery. UI thread only.
class PointPhotoController final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's maker")
  Q_PROPERTY(QString pointId READ pointId CONSTANT)
  Q_PROPERTY(QList<QUrl> images READ images NOTIFY stateChanged)
  Q_PROPERTY(int imageCount READ imageCount NOTIFY stateChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY stateChanged)
  Q_PROPERTY(QString title READ title NOTIFY stateChanged)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY stateChanged)

 public:
  PointPhotoController(CoordPageDeps deps, QString pointId, QObject* parent = nullptr);
  ~PointPhotoController() override;

  [[nodiscard]] const QString& pointId() const { return id; }
  [[nodiscard]] QList<QUrl> images() const;
  [[nodiscard]] int imageCount() const { return bloc.state().imageCount(); }
  [[nodiscard]] int currentIndex() const { return bloc.state().currentIndex; }
  [[nodiscard]] QString title() const { return bloc.state().title(); }
  [[nodiscard]] bool canDelete() const { return imageCount() > 0; }

  Q_INVOKABLE void pageChanged(int index);
  // The gallery's delete: the photo shown, without a question.
  Q_INVOKABLE void removeCurrent();
  // The confirmation of a capture: "Redo" or "Save"; neither a barrier tap nor back closes it.
  Q_INVOKABLE void confirmCapture(const QString& path);
  // The thumbnail: the gallery with photos, the camera without.
  Q_INVOKABLE void openFromThumbnail();
  Q_INVOKABLE void openCamera();
  // The camera page is being left: from the thumbnail, the gallery follows when photos exist.
  Q_INVOKABLE void leaveCamera(bool fromThumbnail);

 signals:
  void stateChanged();

 private:
  CoordPageDeps deps;
  QString id;
  PointPhotoViewBloc bloc;
  veyrun::Subscription states;
  veyrun::Subscription notices;
};

// The confirmation dialog's object: the captured photo, "Redo" and "Save".
class PhotoConfirmation final : public QObject, public veyrun::TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the point's photos")
  Q_PROPERTY(QUrl image READ image CONSTANT)

 public:
  PhotoConfirmation(ModalLayer& modal, QString path, std::function<void()> onSave,
                    QObject* parent = nullptr);
  [[nodiscard]] QUrl image() const { return QUrl::fromLocalFile(path); }
  Q_INVOKABLE void redo();
  Q_INVOKABLE void save();

 private:
  ModalLayer& modal;
  QString path;
  std::function<void()> onSave;
};

}  // namespace kavo
