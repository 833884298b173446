/*
 * Checks that a dialog shown directly covers the queued one without ending it. The queued dialog
 * is presented with a dismissed callback, the direct one is laid over it and closed, and only
 * closing the queued dialog may run the callback.
 */
#include "widgets/dialog/QmlDialogLayer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(QmlDialogLayerTest, aDirectDialogShowsAboveTheQueuedOneWhichComesBackWhenItCloses) {
  QmlDialogLayer layer;
  BaseDialogOptions queuedOptions;
  queuedOptions.title = QStringLiteral("Queued");
  BaseDialog queued(queuedOptions);
  int dismissed = 0;
  layer.present({.id = 1,
                 .type = {},
                 .kind = DialogKind::simple,
                 .dialog = &queued,
                 .dismissed = [&dismissed] { ++dismissed; }});
  // The spy starts after present, so the count of 1 below belongs to showDirect alone.
  QSignalSpy changed(&layer, &QmlDialogLayer::currentChanged);

  BaseDialogOptions options;
  options.title = QStringLiteral("Low battery");
  options.content = QStringLiteral("The battery is too low, please charge it in time.");
  options.showCancel = false;
  options.confirmText = QStringLiteral("Confirm");
  auto notice = std::make_unique<BaseDialog>(options);
  // Taken before ownership moves into the layer; the QPointer turns null once the dialog is
  // destroyed.
  const QPointer<BaseDialog> shown(notice.get());
  layer.showDirect(std::move(notice));
  EXPECT_EQ(layer.dialog(), shown.data());
  EXPECT_FALSE(layer.isSimple());
  EXPECT_FALSE(layer.dialog()->showCancel());
  EXPECT_EQ(changed.count(), 1);

  shown->close();
  EXPECT_EQ(layer.dialog(), &queued) << "the queued dialog is back";
  EXPECT_TRUE(layer.isSimple());
  EXPECT_EQ(dismissed, 0) << "the queue never heard of the direct dialog";
  // No event loop runs here, so deferred deletions have to be delivered by hand before the pointer
  // can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shown.isNull());

  queued.close();
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(layer.showing());
}

}  // namespace
}  // namespace veyrun
