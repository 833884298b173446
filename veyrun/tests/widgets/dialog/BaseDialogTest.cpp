/*
 * A single dialog is tested without a queue: its default texts, its buttons and its reaction to
 * keys. A QSignalSpy on closeRequested shows whether a press asked for the dialog to be closed.
 */
#include "widgets/dialog/BaseDialog.h"

#include <map>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/TableLookup.h"

#include "app/Messages.h"

namespace veyrun {
namespace {

using test::TableLookup;

TEST(BaseDialogTest, absentTextsAreTheCurrentLanguagesConfirmAndCancel) {
  BaseDialog english({});
  EXPECT_EQ(english.confirmText(), "Confirm");
  EXPECT_EQ(english.cancelText(), "Cancel");
  EXPECT_TRUE(english.showConfirm());
  EXPECT_TRUE(english.showCancel());
  EXPECT_FALSE(english.dismissable());
  EXPECT_FALSE(english.hasTitle());

  Messages::install(std::make_shared<TableLookup>(
      std::map<QString, QString>{{"confirm", QStringLiteral("确认")}, {"cancel", "取消"}}));
  BaseDialog chinese({});
  BaseDialog given({.confirmText = "Ignore", .cancelText = "Continue"});
  // The installed texts are shared by the whole process, so they are removed before any check can
  // fail. The dialog still shows Chinese afterwards, so it took its texts when it was built.
  Messages::install(nullptr);
  EXPECT_EQ(chinese.confirmText(), QStringLiteral("确认"));
  EXPECT_EQ(chinese.cancelText(), QStringLiteral("取消"));
  EXPECT_EQ(given.confirmText(), "Ignore");
  EXPECT_EQ(given.cancelText(), "Continue");
}

TEST(BaseDialogTest, withoutActionsEachButtonClosesOnceEvenWhenTappedTwice) {
  BaseDialog dialog({.title = "T"});
  QSignalSpy closes(&dialog, &BaseDialog::closeRequested);
  dialog.confirm();
  dialog.cancel();
  dialog.confirm();
  // Three presses give one request: once the dialog is closing, further presses are ignored.
  EXPECT_EQ(closes.count(), 1);
  EXPECT_TRUE(dialog.isClosing());
}

TEST(BaseDialogTest, aSetActionRunsInsteadOfClosing) {
  int confirms = 0;
  // A button with an action leaves closing to that action, so confirm() sends no request here.
  // Cancel has no action and still closes.
  BaseDialog dialog({.onConfirm = [&](BaseDialog&) { ++confirms; }});
  QSignalSpy closes(&dialog, &BaseDialog::closeRequested);
  dialog.confirm();
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(closes.count(), 0);
  dialog.cancel();
  EXPECT_EQ(closes.count(), 1);
}

TEST(BaseDialogTest, dismissableIsReadAtEveryKeyPress) {
  BaseDialog dialog({});
  QSignalSpy closes(&dialog, &BaseDialog::closeRequested);
  dialog.pressKey(Qt::Key_Escape);
  EXPECT_EQ(closes.count(), 0);
  // The same key was ignored a moment ago, so the flag is not fixed when the dialog is built.
  dialog.setDismissable(true);
  dialog.pressKey(Qt::Key_Escape);
  EXPECT_EQ(closes.count(), 1);
}

}  // namespace
}  // namespace veyrun
