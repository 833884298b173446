/*
 * Checks how Bluetooth message lines are classified, filtered and shown. Each line gets a kind
 * that depends on whether it was received or sent, MessageFilter decides from its switches which
 * texts pass, and BluetoothMsgModel keeps each line but shows those the filter admits. A switch
 * changed later reaches lines already stored once refilter() is called.
 */
#include "ui/bluetooth/BluetoothMsg.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/bluetooth/BluetoothMsgModel.h"

namespace veyrun::test {
namespace {

TEST(BluetoothMsgTest, receivedAndSentLinesGetTheirKinds) {
  struct Case {
    const char* text;
    BluetoothMsgType received;
    BluetoothMsgType sent;
  };
  const Case cases[] = {
      {"$OV,GETVER,ACK*11", BluetoothMsgType::active, BluetoothMsgType::active},
      {"[bluetooth] OV link up", BluetoothMsgType::normal, BluetoothMsgType::normal},
      {"$OV,ECODE,1,0*3a [bluetooth]", BluetoothMsgType::error, BluetoothMsgType::normal},
      {"ECODE", BluetoothMsgType::error, BluetoothMsgType::active},
      {"$GPGGA,1,2,3*44", BluetoothMsgType::normal, BluetoothMsgType::active},
      {"send:ERROR \n ", BluetoothMsgType::normal, BluetoothMsgType::error},
      {"", BluetoothMsgType::normal, BluetoothMsgType::active},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(receivedType(c.text), c.received) << c.text;
    EXPECT_EQ(sentType(c.text), c.sent) << c.text;
  }
}

TEST(BluetoothMsgTest, filterIncludesWinOverExcludesAndSwitchesUndoOnlyTheirOwnTexts) {
  const QStringList lines = {"$GPGGA,1*00", "#SATV,2*00", "$OV,ECODE,3*00", "$OV,GETVER*00",
                             "x $GPGGA inside"};
  auto shown = [&](const MessageFilter& filter) {
    QStringList out;
    for (const QString& line : lines) {
      if (filter.passes(line)) out << line;
    }
    return out;
  };
  MessageFilter filter;
  EXPECT_EQ(shown(filter), lines);

  filter.setHideGgaAndSatellites(true);
  // "x $GPGGA inside" is hidden as well, so an excluded text counts anywhere in the line.
  EXPECT_EQ(shown(filter), (QStringList{"$OV,ECODE,3*00", "$OV,GETVER*00"}));
  filter.setGgaOnly(true);
  // The hide switch is still on, yet the GGA line shows because an include wins. The line with the
  // text in the middle stays out, so an include has to match at the start.
  EXPECT_EQ(shown(filter), QStringList{"$GPGGA,1*00"});
  filter.setGgaOnly(false);

  filter.setHideErrorCodes(true);
  filter.setHideGgaAndSatellites(false);
  EXPECT_EQ(filter.excludes(), QStringList{"ECODE"});
  EXPECT_EQ(shown(filter),
            (QStringList{"$GPGGA,1*00", "#SATV,2*00", "$OV,GETVER*00", "x $GPGGA inside"}));
  filter.setHideErrorCodes(false);
  // Switching off twice must leave the filter unchanged the second time.
  filter.setHideErrorCodes(false);
  EXPECT_TRUE(filter.excludes().isEmpty());
  EXPECT_EQ(shown(filter), lines);
}

TEST(BluetoothMsgTest, modelAppendsOnlyPassingLinesAsSingleRowsAndRefiltersOnDemand) {
  MessageFilter filter;
  BluetoothMsgModel model;
  model.setFilter([&filter](const QString& text) { return filter.passes(text); });
  filter.setGgaOnly(true);
  model.refilter();
  // The spies are set up after the first refilter(), so its reset is not counted.
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  model.append({"$GPGGA,1*00", BluetoothMsgType::normal});
  model.append({"$OV,ECODE*00", BluetoothMsgType::error});
  model.append({"$GPGGA,2*00", BluetoothMsgType::normal});
  // Three lines are appended but two rows inserted: the error line is stored without a row and
  // without a reset, which would make a view rebuild itself.
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(model.shownTexts(), (QStringList{"$GPGGA,1*00", "$GPGGA,2*00"}));
  EXPECT_EQ(model.all().size(), 3u);

  filter.setGgaOnly(false);
  model.refilter();
  EXPECT_EQ(reset.count(), 1);
  ASSERT_EQ(model.rowCount(), 3);
  const QModelIndex second = model.index(1);
  EXPECT_EQ(model.data(second, BluetoothMsgModel::TextRole).toString(), "$OV,ECODE*00");
  EXPECT_EQ(model.data(second, BluetoothMsgModel::TypeRole).toInt(),
            static_cast<int>(BluetoothMsgType::error));
  // A row past the end gives an invalid value and not a failure.
  EXPECT_FALSE(model.data(model.index(7), BluetoothMsgModel::TextRole).isValid());
}

}  // namespace
}  // namespace veyrun::test
