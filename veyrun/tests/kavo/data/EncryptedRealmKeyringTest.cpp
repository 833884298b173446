/*
 * Checks the repositories against a real keyring and the app's own settings rather than in-memory
 * doubles. The first test stores an account through one repository, reads the key back with the
 * secret-tool program, then opens the same store through a second repository and follows the
 * record to its password. The second goes through the shared repository instance: it needs the
 * service port in the preferences before the first call, and then makes a project, completes a
 * point and opens the encrypted store.
 */
#include <QProcess>

#include <gtest/gtest.h>

#include "app/KeychainSecureStore.h"
#include "app/Preferences.h"
#include "kavo/data/BaseRepository.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/data/Schemas.h"
#include "kavo/support/TransformationStandIn.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using veyrun::test::await;

// Runs inside a private D-Bus session with an unlocked gnome-keyring: the app's own
// keychain service, as production uses it.
TEST(EncryptedRealmKeyringTest, theKeyLivesInTheKeyringAndOpensTheSameAccountsAfterARestart) {
  veyrun::test::TempFolders folders;
  {
    // The braces end the life of this repository and its open store, so the second half of the
    // test cannot pass on state still held in memory.
    veyrun::KeychainSecureStore keychain;
    BaseRepository owner(keychain);
    auto opened = await(owner.encryptedRealm());
    ASSERT_TRUE(opened) << opened.error().detail.toStdString();
    ASSERT_TRUE(opened->store->write([](veyrun::StoreWriter& w) -> veyrun::StoreResult<void> {
      auto account = w.add(Account{QStringLiteral("rover"), QStringLiteral("pw-1")});
      if (!account) return tl::unexpected(account.error());
      CorsServerAccount record{QStringLiteral("caster.local"), Account{}};
      // The account is added first because the record refers to it by row; the lookup after the
      // restart follows that same row.
      record.account->row = account->toLongLong();
      return w.put(record);
    }));
  }
  QProcess lookup;
  lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"),
                                               QString::fromLatin1(BaseRepository::keyEntry),
                                               QStringLiteral("server"), QStringLiteral("veyrun")});
  ASSERT_TRUE(lookup.waitForFinished(veyrun_test::scaledMs(10000)));
  const QByteArray key = lookup.readAllStandardOutput().trimmed();
  // 64 bytes are 21 groups of three and one byte over, so Base64 gives 21 * 4 + 4 = 88 characters.
  EXPECT_EQ(key.size(), 88) << lookup.readAllStandardError().toStdString();
  EXPECT_EQ(QByteArray::fromBase64(key).size(), 64);

  // The registry holds the open store while a handle lives; a restart opens the file again.
  veyrun::KeychainSecureStore keychain;
  BaseRepository restarted(keychain);
  auto again = await(restarted.encryptedRealm());
  ASSERT_TRUE(again) << again.error().detail.toStdString();
  EXPECT_FALSE(again->accountsLost);
  auto accounts = again->store->all<CorsServerAccount>();
  ASSERT_TRUE(accounts && accounts->size() == 1u);
  ASSERT_TRUE(accounts->front().account);
  auto account = again->store->findAt<Account>(*accounts->front().account->row);
  ASSERT_TRUE(account && *account);
  EXPECT_EQ((*account)->password, QStringLiteral("pw-1"));
}

// The run's repository as the app has it: the keychain of the app's service and the
// transformation service's port from the preferences.
TEST(EncryptedRealmKeyringTest, theRunsRepositoryMakesTheDefaultProjectAndCompletesPoints) {
  veyrun::test::TempFolders folders;
  test::TransformationStandIn standIn;
  veyrun::Preferences preferences;
  // Written and synced before the first call of instance(), so that the port is already there when
  // the repository looks for it.
  preferences.setText(QString::fromLatin1(TransformationSettings::portKey),
                      QString::number(standIn.port()));
  ASSERT_TRUE(preferences.sync());
  ProjectRepository& repository = ProjectRepository::instance();
  auto current = repository.currentProject();
  ASSERT_TRUE(current) << current.error().detail.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folders.path("support") + "/kavo/project/" + current->projectId +
                                "/default.cs"));
  CoordPoint point;
  point.id = QStringLiteral("p1");
  point.name = QStringLiteral("P1");
  point.type = QStringLiteral("input");
  point.originalCoordSystem = QStringLiteral("BLH");
  point.blh = BlhCoord{0.5, 0.5, 10.0};  // near the default system's central meridian
  point.createdAt = QDateTime::currentDateTimeUtc();
  point.updatedAt = point.createdAt;
  ASSERT_TRUE(await(repository.addPoint(point)));
  // The point brings only its geodetic form, so one request goes out for each of the two others.
  EXPECT_EQ(standIn.requests().size(), 2u);
  auto stored = repository.findPoint(QStringLiteral("p1"));
  ASSERT_TRUE(stored && *stored);
  EXPECT_TRUE((*stored)->enu && (*stored)->ecef);
  auto sealed = await(repository.encryptedRealm());
  EXPECT_TRUE(sealed) << (sealed ? "" : sealed.error().detail.toStdString());
  preferences.remove(QString::fromLatin1(TransformationSettings::portKey));
  EXPECT_TRUE(preferences.sync());
}

}  // namespace
}  // namespace kavo
