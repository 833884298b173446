/*
 * Runs ProjectSyncHelper against a scripted fake cloud and a real store, and checks both the
 * requests on the wire and the rows left behind. A run fetches the cloud's list page by page,
 * merges it into the store by change time, then sends pending deletions, pending renames and whole
 * records in batches. Pending operations live in one JSON preference, keyed by the user's phone.
 * The tests prepare store, preference and served list first, then call run(), or drive fetch() and
 * commit() themselves where something must happen in the middle of a request.
 */
#include "common/project/ProjectSyncHelper.h"

#include <iostream>

#include "common/project/SyncFixture.h"
#include "support/LogLines.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

using test::cloudRecord;
using test::deletePath;
using test::FakeCloud;
using test::listPath;
using test::projectUuid;
using test::savePath;

class ProjectSyncHelperTest : public test::SyncFixture {
 protected:
  [[nodiscard]] std::vector<ProjectSyncOperation> pending() const {
    return helper->pendingOperations();
  }
  // The time is fixed, so a list written with setPending() can later be compared for equality with
  // the one read back.
  [[nodiscard]] static QJsonObject deletion(int n) {
    return ProjectSyncOperation::deletion(projectUuid(n),
                                          QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC))
        .toMap();
  }
  [[nodiscard]] static QJsonObject rename(int n, const QString& name) {
    return ProjectSyncOperation::rename(projectUuid(n), name,
                                        QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC))
        .toMap();
  }
  // Writes the whole preference at once, so a user who is not in the map loses any list written
  // earlier.
  void setPending(const std::map<QString, QJsonArray>& lists) const {
    QJsonObject all;
    for (const auto& [owner, list] : lists) all.insert(owner, list);
    setPendingText(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
  }
};

TEST_F(ProjectSyncHelperTest, aWholeRunReadsThreePagesMergesAndUploadsDeletionsRenamesAndBatches) {
  // The cloud's times are eight hours ahead of the stored ones: 18:00:00 in a cloud record equals
  // 10:00:00 here.
  const QString inStep = "2024-05-01 10:00:00";
  std::vector<Project> locals{local(1, inStep, true), local(2, inStep, true),
                              local(4, inStep, true, true), local(5, inStep, true, true),
                              local(6, inStep, true)};
  // Index 4 is project 6. Its new name in the store agrees with the pending rename below, while
  // the cloud still has "local 6".
  locals[4].setName(QStringLiteral("renamed 6"));
  std::vector<Project> toUpload;
  // 25 records that were never uploaded; at ten a request they need three saves, of 10, 10 and 5.
  for (int n = 101; n <= 125; ++n) toUpload.push_back(local(n, std::nullopt, false));
  putLocal(locals);
  putLocal(toUpload);

  // Project 1 is in step, 2 is one second newer in the cloud, and 3 exists only in the cloud,
  // already deleted. Projects 4 to 6 are in step, so the merge leaves their pending operations to
  // be sent.
  QJsonArray records{cloudRecord(projectUuid(1), "cloud 1", "2024-05-01 18:00:00"),
                     cloudRecord(projectUuid(2), "cloud 2", "2024-05-01 18:00:01"),
                     cloudRecord(projectUuid(3), "cloud 3", "2024-05-01 12:00:00", -1),
                     cloudRecord(projectUuid(4), "local 4", "2024-05-01 18:00:00"),
                     cloudRecord(projectUuid(5), "local 5", "2024-05-01 18:00:00"),
                     cloudRecord(projectUuid(6), "local 6", "2024-05-01 18:00:00")};
  // Starts at six records and fills up with ids 2006 to 3233, which gives pages of 500, 500 and
  // 234.
  while (records.size() < 1234) {
    records.append(
        cloudRecord(projectUuid(2000 + int(records.size())), "cloud only", QJsonValue()));
  }
  serveList(records);
  // User B's operations must neither be sent nor changed by a run of user A.
  const QJsonArray otherUser{deletion(900), rename(901, "B's name")};
  setPending({{phoneA, {deletion(4), deletion(5), rename(6, "renamed 6")}}, {phoneB, otherUser}});

  std::vector<std::pair<int, int>> progress;
  // The remaining count falls by what each request carried: 28 less two deletions is 26, less one
  // rename is 25, then the batches take it to 15, 5 and 0.
  helper->setProgressListener(
      [&](int remaining, int total) { progress.emplace_back(remaining, total); });
  ASSERT_TRUE(run(toUpload));

  // Fetch: three pages of 500, and the page counter back at 1.
  EXPECT_EQ(pagesAsked(), (QStringList{"1", "2", "3"}));
  for (const QJsonObject& request : requestsTo(listPath)) {
    const auto query = FakeCloud::query(request);
    EXPECT_NE(
        std::find(query.begin(), query.end(), std::make_pair(QString("per_page"), QString("500"))),
        query.end());
  }
  EXPECT_EQ(helper->nextPage(), 1);
  EXPECT_EQ(helper->remoteTotal(), 1234);

  // Upload order on the wire: one deletion, one rename save, then 10, 10 and 5 records.
  QStringList order;
  for (const QJsonObject& request : cloud.requests()) order << request["path"].toString();
  EXPECT_EQ(order, (QStringList{listPath, listPath, listPath, deletePath, savePath, savePath,
                                savePath, savePath}));
  for (const QJsonObject& request : cloud.requests()) {
    EXPECT_EQ(FakeCloud::header(request, "token"), "dc-token-41");
  }
  const auto deletes = requestsTo(deletePath);
  ASSERT_EQ(deletes.size(), 1u);
  // Both deletions travel in one request, their ids joined by a comma.
  EXPECT_EQ(rawBody(deletes[0]), "{\"project_ids\":\"" + projectUuid(4).toUtf8() + "," +
                                     projectUuid(5).toUtf8() + "\"}");
  const auto saves = requestsTo(savePath);
  ASSERT_EQ(saves.size(), 4u);
  // A rename sends only the id and the new name, not the whole record.
  EXPECT_EQ(rawBody(saves[0]), "{\"project\":[{\"project_id\":\"" + projectUuid(6).toUtf8() +
                                   "\",\"name\":\"renamed 6\"}]}");
  std::vector<qsizetype> batches;
  QStringList sentIds;
  // Starts at 1 because the first save is the rename.
  for (std::size_t i = 1; i < saves.size(); ++i) {
    const QJsonArray list = saves[i]["json"]["project"].toArray();
    batches.push_back(list.size());
    for (const QJsonValue& record : list) sentIds << record["project_id"].toString();
  }
  EXPECT_EQ(batches, (std::vector<qsizetype>{10, 10, 5}));
  QStringList expectedIds;
  for (int n = 101; n <= 125; ++n) expectedIds << projectUuid(n);
  EXPECT_EQ(sentIds, expectedIds);
  // The first record exactly as the cloud reads it: key order, snake-case tree, nothing local.
  const QByteArray first =
      "{\"project\":[{\"name\":\"local 101\",\"size\":201,\"serial_no\":\"SN-EMU-1\","
      "\"project_id\":\"" +
      projectUuid(101).toUtf8() +
      "\",\"sortie_id\":\"SN_A\","
      "\"project_created_at\":\"2024-04-01 00:00:00\",\"project_updated_at\":"
      "\"2024-04-01 01:00:00\",\"file_num\":1,\"file_list\":[{\"filename\":\"a.las\","
      "\"file_size\":\"7\",\"file_created_at\":\"2024-04-01 00:00:00\",\"file_updated_at\":"
      "\"2024-04-01 00:00:01\",\"is_directory\":false}]},";
  // Only the start of the body is compared, since nine more records follow in the same batch.
  EXPECT_TRUE(rawBody(saves[1]).startsWith(first)) << rawBody(saves[1]).left(600).toStdString();
  for (const QJsonObject& request : cloud.requests()) {
    if (request["method"] == "POST") {
      std::cout << request["path"].toString().toStdString() << " "
                << rawBody(request).left(400).toStdString()
                << (rawBody(request).size() > 400 ? "..." : "") << '\n';
    }
  }

  // Progress of the 28 steps: 25 records and 3 pending operations.
  EXPECT_EQ(progress,
            (std::vector<std::pair<int, int>>{{26, 28}, {25, 28}, {15, 28}, {5, 28}, {0, 28}}));
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("ProjectSyncHelper::_changeSyncTotal 已同步成功：28, 需同步总数：28")
                .size(),
            1);

  // Merge, as the sqlite3 tool reads the store.
  const auto rows = storedRows();
  EXPECT_EQ(rows.at(projectUuid(1))["name"], "local 1") << "in step: nothing happens";
  EXPECT_EQ(rows.at(projectUuid(1))["updatedAt"], inStep);
  EXPECT_EQ(rows.at(projectUuid(2))["name"], "cloud 2") << "the cloud's later change wins";
  // 18:00:01 from the cloud is stored as 10:00:01.
  EXPECT_EQ(rows.at(projectUuid(2))["updatedAt"], "2024-05-01 10:00:01");
  ASSERT_TRUE(rows.contains(projectUuid(3)));
  // A deleted record the store has never seen is still added, marked as deleted and uploaded.
  EXPECT_EQ(rows.at(projectUuid(3))["isDeleted"], 1);
  EXPECT_EQ(rows.at(projectUuid(3))["isUploaded"], 1);
  EXPECT_EQ(rows.at(projectUuid(3))["updatedAt"], "2024-05-01 04:00:00");
  EXPECT_EQ(rows.at(projectUuid(3))["userPhone"], phoneA);
  // The store began with 5 + 25 = 30 rows. Of the 1234 served records five were already there (1,
  // 2, 4, 5 and 6), so 1229 are new.
  EXPECT_EQ(rows.size(), 30u + 1229u);
  for (int n = 101; n <= 125; ++n) EXPECT_EQ(rows.at(projectUuid(n))["isUploaded"], 1) << n;
  // The difference is 0 only when no id occurs twice, so the merge updated known records instead
  // of inserting them again.
  const auto ids =
      test::sqliteShell(storePath(), "SELECT count(*) - count(DISTINCT id) FROM Project;");
  EXPECT_EQ(ids.out, "0");

  // Nothing pending for this user; the other user's list is as it was.
  const QJsonObject all = pendingObject();
  // A missing key also reads as an empty array here, so both an emptied and a removed list pass.
  EXPECT_EQ(all.value(phoneA).toArray(), QJsonArray());
  EXPECT_EQ(all.value(phoneB).toArray(), otherUser);
  EXPECT_TRUE(helper->unUploadProjectIds().empty());
}

TEST_F(ProjectSyncHelperTest, eachRecordTheCloudAndTheStoreBothHoldMergesByItsChangeTimes) {
  // The fields up to pendingRename set up the two sides; the rest is what the store and the wire
  // must show afterwards.
  struct Case {
    const char* name;
    QJsonValue cloudTime;
    std::optional<QString> localTime;
    int cloudStatus;
    bool pendingRename;  // a rename of the local record to "local" waits
    const char* storedName;
    QJsonValue storedTime;
    bool storedDeleted;
    bool renameSent;
  };
  // The later time wins after the eight-hour shift, and a side without a time loses to one that
  // has it. A cloud time that does not parse leaves the local record as it is. A deletion from the
  // cloud takes over the flag and the time but keeps the local name, as the row with status -1
  // shows.
  const std::vector<Case> cases{
      {"in step", "2024-05-01 18:00:00", "2024-05-01 10:00:00", 0, false, "local",
       "2024-05-01 10:00:00", false, false},
      {"the cloud one second later", "2024-05-01 18:00:01", "2024-05-01 10:00:00", 0, true, "cloud",
       "2024-05-01 10:00:01", false, false},
      {"the local change later", "2024-05-01 17:00:00", "2024-05-01 10:00:00", 0, false, "local",
       "2024-05-01 10:00:00", false, false},
      {"a cloud time that does not parse", "soon", "2024-05-01 10:00:00", 0, false, "local",
       "2024-05-01 10:00:00", false, false},
      {"only the cloud has a time", "2024-05-01 18:00:01", std::nullopt, 0, false, "cloud",
       "2024-05-01 10:00:01", false, false},
      {"the cloud deleted it", "2024-05-01 18:00:01", std::nullopt, -1, false, "local",
       "2024-05-01 10:00:01", true, false},
      {"only the store has a time, with a rename to send", QJsonValue::Null, "2024-05-01 10:00:00",
       0, true, "local", "2024-05-01 10:00:00", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cleared store and a new helper keep one case's rows and paging state out of the next.
    clearStore();
    helper = makeHelper();
    Project project = local(60, c.localTime, true);
    project.setName(QStringLiteral("local"));
    putLocal({project});
    // A pending rename to another name than the record's makes the only-local case send one.
    setPending({{phoneA, c.pendingRename ? QJsonArray{rename(60, c.renameSent ? "older" : "local")}
                                         : QJsonArray{}}});
    serveList({cloudRecord(projectUuid(60), "cloud", c.cloudTime, c.cloudStatus)});
    // The fake cloud's request list grows over all cases, so each case counts from where the last
    // one stopped.
    const std::size_t savesBefore = requestsTo(savePath).size();
    ASSERT_TRUE(run());
    const QJsonObject row = storedRows().at(projectUuid(60));
    EXPECT_EQ(row["name"], c.storedName);
    EXPECT_EQ(row["updatedAt"], c.storedTime);
    EXPECT_EQ(row["isDeleted"], c.storedDeleted ? 1 : 0);
    // Cases that send no rename pass at once; the other waits until its rename has left the
    // pending list.
    EXPECT_TRUE(test::waitUntil([&] { return pending().empty() || !c.renameSent; }));
    const auto saves = requestsTo(savePath);
    // The size comparison keeps back() off an empty list and stops a save from an earlier case
    // being taken for this one's.
    const bool sentRename =
        saves.size() > savesBefore && rawBody(saves.back()).contains("\"name\":\"local\"");
    EXPECT_EQ(sentRename, c.renameSent);
    if (std::string(c.name) == "the cloud one second later") {
      EXPECT_TRUE(pending().empty()) << "the cloud's newer name replaces the local rename";
    }
  }
}

TEST_F(ProjectSyncHelperTest, pagingEndsHoweverTheCloudCountsAndWhatWasServedIsMerged) {
  struct Case {
    const char* name;
    int served;
    std::optional<int> total;
    bool duplicatePage2;
    QStringList pages;
    std::size_t stored;
  };
  // With 700 records page 2 holds only 200, and that short page ends the run although the total
  // claims 5000. In the repeating case a total of 1500 promises a third page, but page 2 brings no
  // new id, so none is asked for. With exactly 1000 records the total is met after two full pages,
  // without a request for an empty third.
  const std::vector<Case> cases{
      {"a total larger than what is served", 700, 5000, false, {"1", "2"}, 700},
      {"an empty page under a total above 0", 0, 10, false, {"1"}, 0},
      {"page 2 repeats page 1's ids", 1000, 1500, true, {"1", "2"}, 500},
      {"a total reached exactly on a full page", 1000, {}, false, {"1", "2"}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearStore();
    helper = makeHelper();
    QJsonArray records;
    for (int i = 0; i < c.served; ++i) {
      // From index 500 on the numbers start again: 500 gives 3000 and 999 gives 3499, so 1000
      // records hold 500 distinct ids.
      const int n = c.duplicatePage2 && i >= 500 ? 3000 + i - 500 : 3000 + i;
      records.append(cloudRecord(projectUuid(n), "c", QJsonValue()));
    }
    // pagesAsked() also covers the earlier cases; this count is the offset at which the present
    // case begins.
    const int before = int(requestsTo(listPath).size());
    serveList(records, c.total);
    ASSERT_TRUE(run());
    EXPECT_EQ(pagesAsked().mid(before), c.pages);
    EXPECT_EQ(storedRows().size(), c.stored);
    EXPECT_EQ(helper->nextPage(), 1);
  }
}

TEST_F(ProjectSyncHelperTest, aFailedPageFailsTheRunAndDropsNothingPending) {
  struct Case {
    const char* name;
    QJsonObject rule;
  };
  // The failures lie at different depths: the HTTP status, the envelope's own status, the shape of
  // the data, and a connection that closes or never answers.
  const std::vector<Case> cases{
      {"HTTP 500", {{"status", 500}, {"text", "down"}}},
      {"a body without data", {{"json", QJsonObject{{"status", 0}, {"message", ""}}}}},
      {"a refused envelope", {{"json", QJsonObject{{"status", 4}, {"message", "refused"}}}}},
      {"a list that is no list",
       {{"json",
         QJsonObject{{"status", 0},
                     {"data", QJsonObject{{"total", 1}, {"current_page", 1}, {"data", 5}}}}}}},
      {"no answer", {{"action", "close"}}},
      {"a time-out", {{"action", "hang"}}},
  };
  // Project 7 waits for upload and a deletion of 8 is pending, so a run that went on after the
  // failed page would send a save or a delete.
  putLocal({local(7, std::nullopt, false)});
  const QJsonArray mine{deletion(8)};
  setPending({{phoneA, mine}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject rule = c.rule;
    rule.insert("path", listPath);
    cloud.script({rule});
    // The same helper serves all cases, so a failed run must also leave it able to start the next
    // one.
    const SyncResult result = run({local(7, std::nullopt, false)});
    EXPECT_FALSE(result);
    // The list is written once before the loop, so an entry lost in one case would be missed in
    // the later ones too.
    EXPECT_EQ(pendingObject().value(phoneA).toArray(), mine);
    EXPECT_TRUE(requestsTo(savePath).empty() && requestsTo(deletePath).empty());
    EXPECT_EQ(storedRows().at(projectUuid(7))["isUploaded"], 0);
  }
}

TEST_F(ProjectSyncHelperTest, recordsThatDoNotReadFailThePageOrAreSkipped) {
  const QString id = projectUuid(0xabc40);  // with letters, so its upper-case form differs
  struct Case {
    const char* name;
    QJsonObject record;
    bool pageFails;
  };
  // Makes a good record with one fault: Undefined removes the key, any other value replaces it.
  auto with = [&](const char* key, const QJsonValue& value) {
    QJsonObject record = cloudRecord(id, "n", QJsonValue());
    if (value.isUndefined()) {
      record.remove(key);
    } else {
      record.insert(key, value);
    }
    return record;
  };
  // A missing key or a value of the wrong JSON type fails the whole page. Text of the right type
  // with unusable content costs only the size field or that one record.
  const std::vector<Case> cases{
      {"no project_id", with("project_id", QJsonValue::Undefined), true},
      {"a number as sortie_id", with("sortie_id", 12), true},
      {"null as serial_no", with("serial_no", QJsonValue::Null), true},
      {"a size that is a list", with("size", QJsonArray{1}), true},
      {"a name that is a number", with("name", 3), true},
      {"a size text that does not parse", with("size", "12 kB"), false},
      {"a project_id with a comma", with("project_id", id + "," + projectUuid(41)), false},
      {"an upper-case project_id", with("project_id", id.toUpper()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearStore();
    // The good record 42 shows how far the damage goes: it is lost with a failed page and stored
    // when only its neighbour is skipped.
    serveList({c.record, cloudRecord(projectUuid(42), "fine", QJsonValue())});
    const SyncResult result = run();
    EXPECT_EQ(bool(result), !c.pageFails);
    const auto rows = storedRows();
    if (c.pageFails) {
      EXPECT_EQ(result.error().code, SyncCode::badPage);
      EXPECT_TRUE(rows.empty());
      continue;
    }
    EXPECT_TRUE(rows.contains(projectUuid(42)));
    // Only the "12 kB" case gets here, as the other two that pass the page have a project_id
    // different from id.
    if (c.record["project_id"] == id) {
      EXPECT_TRUE(rows.at(id)["size"].isNull()) << "an unreadable size text gives no size";
    } else {
      EXPECT_EQ(rows.size(), 1u) << "only the well-formed record";
      // The log collects lines from all cases; each filter contains the case's own id and respects
      // upper and lower case, so it finds one line.
      EXPECT_EQ(test::logLines(folders.get().appSupport)
                    .filter("ProjectSyncHelper::fetch 跳过无效的工程ID: " +
                            c.record["project_id"].toString())
                    .size(),
                1);
    }
  }

  // Records while nobody is signed in fail the page; an empty list does not.
  user.reset();
  // Signed out, the same kind of record that merged before now fails with noUser rather than being
  // stored without an owner.
  serveList({cloudRecord(projectUuid(43), "x", QJsonValue())});
  const SyncResult nobody = run();
  ASSERT_FALSE(nobody);
  EXPECT_EQ(nobody.error().code, SyncCode::noUser);
  serveList({});
  EXPECT_TRUE(run());
}

TEST_F(ProjectSyncHelperTest, aCancelDuringTheFetchClosesTheRequestAndTheNextRunGoesOnAtThatPage) {
  QJsonArray records;
  for (int i = 0; i < 1234; ++i)
    records.append(cloudRecord(projectUuid(5000 + i), "c", QJsonValue()));
  // Page 1 is answered normally and page 2 hangs, which gives the cancel a request to interrupt.
  serveList(
      records, {},
      {QJsonObject{
          {"path", listPath}, {"query_has", QJsonObject{{"page", "2"}}}, {"action", "hang"}}});
  helper->init();
  bool done = false;
  // Starts as a failure, so the success expected below can only come from fetch().
  SyncResult result = failure(SyncCode::refused);
  // A lambda coroutine reads its captures from the lambda object, so it is kept in a named
  // variable and the test waits for done before leaving the scope.
  auto fetching = [&]() -> QCoro::Task<> {
    result = co_await helper->fetch();
    done = true;
  };
  detach(fetching());
  // The cancel must not come before page 2 is on the wire, or there would be no open request to
  // close.
  ASSERT_TRUE(test::waitUntil([&] { return pagesAsked().size() == 2; }, test::longWait));
  helper->cancel();
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  EXPECT_TRUE(result) << "a cancel is a quiet stop";
  // Page 1 counts as read, and page 2, which got no answer, is the one to ask for next.
  EXPECT_EQ(helper->nextPage(), 2);
  EXPECT_TRUE(test::waitUntil([&] {
    const auto all = cloud.requests();
    return std::any_of(all.begin(), all.end(),
                       [](const QJsonObject& r) { return r["method"] == "CLOSED"; });
  })) << "the fake cloud saw the connection closed";
  EXPECT_TRUE(storedRows().empty()) << "nothing merged from a cancelled fetch";

  serveList(records);
  ASSERT_TRUE(run());
  // Page 1 is not asked for again, yet all 1234 records are stored, so the helper kept page 1's
  // records across the cancel.
  EXPECT_EQ(pagesAsked(), (QStringList{"1", "2", "2", "3"}));
  EXPECT_EQ(storedRows().size(), 1234u);
}

TEST_F(ProjectSyncHelperTest, pendingOperationsSurviveBadPreferencesAndKeepOtherUsersLists) {
  // Text that is no JSON, an array and a bare string are all not the expected object; each reads
  // as no pending operations.
  for (const QString& text : {QString("not json"), QString("[1,2]"), QString("\"text\"")}) {
    SCOPED_TRACE(text.toStdString());
    setPendingText(text);
    EXPECT_TRUE(pending().empty());
  }

  const QJsonArray others{deletion(70)};
  // Of user A's four entries, the deletion of 71 and the rename of 72 are usable; a string and a
  // map without a projectId are not.
  QJsonObject all{{phoneB, others},
                  {phoneA, QJsonArray{deletion(71), QJsonValue("junk"), QJsonObject{{"type", 0}},
                                      rename(72, "n72")}}};
  setPendingText(QString::fromUtf8(QJsonDocument(all).toJson()));
  const auto read = pending();
  ASSERT_EQ(read.size(), 2u) << "the two entries that are no operation maps are dropped";
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("ProjectSyncHelper::loadPending 丢弃无效的待同步操作")
                .size(),
            2);

  // A second deletion of 71 replaces the first; the rename of 72 goes out at once.
  const QDateTime later(QDate(2024, 5, 3), QTime(1, 2, 3), Qt::UTC);
  // The call hands over only a deletion, yet it also sends the rename that was already waiting.
  test::await(helper->setLocalOperation({ProjectSyncOperation::deletion(projectUuid(71), later)}));
  ASSERT_EQ(requestsTo(savePath).size(), 1u);
  EXPECT_EQ(
      rawBody(requestsTo(savePath)[0]),
      "{\"project\":[{\"project_id\":\"" + projectUuid(72).toUtf8() + "\",\"name\":\"n72\"}]}");
  EXPECT_TRUE(requestsTo(deletePath).empty()) << "deletions wait for the next run";
  const QJsonObject after = pendingObject();
  EXPECT_EQ(after.value(phoneB).toArray(), others);
  // The accepted rename has left the list, and 71 appears once.
  ASSERT_EQ(after.value(phoneA).toArray().size(), 1);
  // The time is that of the second deletion, 3 May, not the 1 May written at the start.
  EXPECT_EQ(after.value(phoneA).toArray()[0].toObject(),
            (QJsonObject{{"type", 0},
                         {"projectId", projectUuid(71)},
                         {"key", QJsonValue::Null},
                         {"value", QJsonValue::Null},
                         {"updatedAt", "2024-05-03 01:02:03"}}));
}

TEST_F(ProjectSyncHelperTest, aChangeRecordedWhileADeletionIsOutIsNotLost) {
  setPending({{phoneA, {deletion(80)}}});
  // The 600 ms delay holds the deletion's answer back long enough for the rename to be recorded in
  // between.
  cloud.script({QJsonObject{{"path", deletePath},
                            {"delay_ms", 600},
                            {"json", QJsonObject{{"status", 0}, {"message", "ok"}}}}});
  helper->init();
  bool committed = false;
  auto committing = [&]() -> QCoro::Task<> {
    co_await helper->commit();
    committed = true;
  };
  detach(committing());
  // From here the deletion has been sent but not answered, which is the moment the test needs.
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo(deletePath).size() == 1; }));
  bool recorded = false;
  auto recording = [&]() -> QCoro::Task<> {
    // A named list: GCC 12 cannot take a string literal inside the awaited expression.
    std::vector<ProjectSyncOperation> renames{
        ProjectSyncOperation::rename(projectUuid(81), "n81", QDateTime::currentDateTimeUtc())};
    co_await helper->setLocalOperation(std::move(renames));
    recorded = true;
  };
  detach(recording());
  ASSERT_TRUE(test::waitUntil([&] { return committed && recorded; }, test::longWait));
  const auto saves = requestsTo(savePath);
  // Which of the two coroutines sends the rename is left open; only its arrival matters.
  ASSERT_FALSE(saves.empty()) << "the rename recorded during the deletion reaches the cloud";
  EXPECT_TRUE(rawBody(saves.back()).contains(projectUuid(81).toUtf8()));
  // Both operations must be gone. Writing back a list read before the deletion went out would drop
  // the rename without sending it.
  EXPECT_TRUE(pending().empty());
}

TEST_F(ProjectSyncHelperTest, refusedUploadsLeaveTheirWorkForTheNextRun) {
  putLocal({local(90, std::nullopt, false), local(91, std::nullopt, true, true)});
  setPending({{phoneA, {deletion(91), rename(92, "n92")}}});
  // The two uploads are refused in different ways: the delete by HTTP status 500, the save by
  // status 4 inside a normal answer.
  serveList(
      {}, {},
      {QJsonObject{{"path", deletePath}, {"status", 500}, {"text", "down"}},
       QJsonObject{{"path", savePath}, {"json", QJsonObject{{"status", 4}, {"message", "no"}}}}});
  // A refused upload does not fail the run, unlike a failed list page; the work simply stays
  // recorded.
  ASSERT_TRUE(run({local(90, std::nullopt, false)}));
  EXPECT_EQ(requestsTo(deletePath).size(), 1u);
  EXPECT_EQ(requestsTo(savePath).size(), 2u) << "the rename and the one record";
  // The deletion of 91 and the rename of 92 are both still waiting.
  EXPECT_EQ(pending().size(), 2u);
  EXPECT_EQ(helper->unUploadProjectIds(), std::vector<QString>{projectUuid(90)});
  EXPECT_EQ(storedRows().at(projectUuid(90))["isUploaded"], 0);

  serveList({});
  // No projects are passed this time, so record 90 has to come from what was kept after the
  // refusal.
  ASSERT_TRUE(run());
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(helper->unUploadProjectIds().empty());
  EXPECT_EQ(storedRows().at(projectUuid(90))["isUploaded"], 1);
}

TEST_F(ProjectSyncHelperTest, deletedRecordsNeverGoUpWholeAndAnEmptyListBringsNoneBack) {
  // 93 was uploaded and deleted here, and the cloud already forgot it; 94 was uploaded and is
  // alive, so the empty list sends it again; 95 was deleted before it was ever uploaded.
  putLocal({local(93, std::nullopt, true, true), local(94, std::nullopt, true),
            local(95, std::nullopt, false, true)});
  setPending({{phoneA, {deletion(93)}}});
  serveList({});
  // Project 95 is handed over for upload explicitly and must still be left out, because it is
  // deleted.
  ASSERT_TRUE(run({local(95, std::nullopt, false, true)}));
  QStringList whole;
  for (const QJsonObject& save : requestsTo(savePath)) {
    for (const QJsonValue& record : save["json"]["project"].toArray()) {
      // Rename saves carry only an id and a name, so the sortie_id key marks a record that was
      // sent whole.
      if (record.toObject().contains("sortie_id")) whole << record["project_id"].toString();
    }
  }
  EXPECT_EQ(whole, QStringList{projectUuid(94)});
  ASSERT_EQ(requestsTo(deletePath).size(), 1u) << "the deletion is still sent";
  EXPECT_EQ(requestsTo(deletePath)[0]["json"].toObject()["project_ids"], projectUuid(93));
  EXPECT_TRUE(pending().empty());
  EXPECT_EQ(storedRows().at(projectUuid(93))["isUploaded"], 1) << "its absence counts as done";
  EXPECT_TRUE(helper->unUploadProjectIds().empty());
}

TEST_F(ProjectSyncHelperTest, anotherAccountGetsNothingOfTheFirst) {
  QJsonArray aRecords;
  for (int i = 0; i < 700; ++i)
    aRecords.append(cloudRecord(projectUuid(6000 + i), "a", QJsonValue()));
  // User A's fetch stops with page 1 read and page 2 open, so the helper holds 500 records and a
  // page counter that belong to A.
  serveList(
      aRecords, {},
      {QJsonObject{
          {"path", listPath}, {"query_has", QJsonObject{{"page", "2"}}}, {"action", "hang"}}});
  const Project aProject = local(96, std::nullopt, false);
  putLocal({aProject});
  helper->init();
  // Puts A's project on the helper's upload list before the switch, in addition to passing it to
  // run() later.
  test::await(helper->setUnUploadProjects({aProject}));
  bool done = false;
  auto fetching = [&]() -> QCoro::Task<> {
    const SyncResult ignored = co_await helper->fetch();
    (void)ignored;
    done = true;
  };
  detach(fetching());
  ASSERT_TRUE(test::waitUntil([&] { return pagesAsked().size() == 2; }, test::longWait));
  helper->cancel();
  ASSERT_TRUE(test::waitUntil([&] { return done; }));

  // Only the user changes; the helper stays the same, so it must notice the switch itself and drop
  // what it holds for A.
  user = QString(phoneB);
  serveList({cloudRecord(projectUuid(97), "b", QJsonValue())});
  // The earlier requests for pages 1 and 2 belong to A and are skipped in the comparison below.
  const std::size_t asked = pagesAsked().size();
  ASSERT_TRUE(run({aProject}));
  EXPECT_EQ(pagesAsked().mid(qsizetype(asked)), QStringList{"1"}) << "B's fetch starts afresh";
  EXPECT_TRUE(requestsTo(savePath).empty()) << "A's project is never sent for B";
  const auto rows = storedRows();
  // The two rows are 96, which putLocal() stored, and 97 from B's list; A's 500 fetched records
  // would otherwise show up here.
  EXPECT_EQ(rows.size(), 2u) << "A's own record and B's cloud record, none of A's cloud page";
  EXPECT_EQ(rows.at(projectUuid(97))["userPhone"], phoneB);
}

}  // namespace
}  // namespace veyrun
