// Builds the app's reference-system database from PROJ's: one row per non-deprecated EPSG
// projected or geographic 2D system that has a PROJ.4 form.
// Usage: gen_proj_lite <PROJ database> <output file>

#include <proj.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "slam/src/gcp/CrsNameFold.h"

namespace {

struct ContextCloser {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectCloser {
  void operator()(PJ* object) const { proj_destroy(object); }
};
// sqlite3_close refuses while a statement is still alive, so statements must be declared after the
// database and are then destroyed before it.
struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
struct InfoListCloser {
  void operator()(PROJ_CRS_INFO** list) const { proj_crs_info_list_destroy(list); }
};

// Has just two answers because generate() asks PROJ for these two types only.
const char* crsTypeText(PJ_TYPE type) {
  return type == PJ_TYPE_PROJECTED_CRS ? "Projected CRS" : "Geographic 2D CRS";
}

// The classic form the scanner reads: PROJ 6+ appends "+type=crs", which older readers reject.
std::string classicProjText(std::string_view text) {
  // Cuts the suffix only at the very end: "+proj=longlat +datum=WGS84 +no_defs +type=crs" loses
  // its last item, and a text without it passes unchanged.
  constexpr std::string_view suffix = " +type=crs";
  if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
    text.remove_suffix(suffix.size());
  }
  return std::string(text);
}

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::fprintf(stderr, "gen_proj_lite: %s\n", message ? message : "sqlite error");
  // SQLite allocated the message, so it must be freed by SQLite; null is accepted.
  sqlite3_free(message);
  return false;
}

// Lists the wanted systems, then writes them as rows of a new database inside one transaction.
// Returns 0 on success and 1 on any failure, possibly leaving an incomplete file at `output` for
// main() to remove.
int generate(const char* projDb, const QString& output) {
  std::unique_ptr<PJ_CONTEXT, ContextCloser> context(proj_context_create());
  // Systems without a PROJ.4 form are expected below and would otherwise fill the log with errors.
  proj_log_level(context.get(), PJ_LOG_NONE);
  if (!proj_context_set_database_path(context.get(), projDb, nullptr, nullptr)) {
    std::fprintf(stderr, "gen_proj_lite: cannot open %s\n", projDb);
    return 1;
  }
  PROJ_CRS_LIST_PARAMETERS* parameters = proj_get_crs_list_parameters_create();
  // The parameters keep only a pointer to this array, so it must live until the list has been
  // fetched.
  PJ_TYPE types[] = {PJ_TYPE_PROJECTED_CRS, PJ_TYPE_GEOGRAPHIC_2D_CRS};
  parameters->types = types;
  parameters->typesCount = 2;
  parameters->allow_deprecated = 0;
  int count = 0;
  std::unique_ptr<PROJ_CRS_INFO*, InfoListCloser> list(
      proj_get_crs_info_list_from_database(context.get(), "EPSG", parameters, &count));
  proj_get_crs_list_parameters_destroy(parameters);
  if (!list || count == 0) {
    std::fprintf(stderr, "gen_proj_lite: no reference systems in %s\n", projDb);
    return 1;
  }

  // Clears what an interrupted run left behind; CREATE TABLE would fail on a table that already
  // exists.
  QFile::remove(output);
  sqlite3* raw = nullptr;
  const QByteArray outputName = QFile::encodeName(output);
  if (sqlite3_open(outputName.constData(), &raw) != SQLITE_OK) {
    // sqlite3_open usually hands out a handle even when it fails, and that handle has to be closed
    // as well.
    sqlite3_close(raw);
    std::fprintf(stderr, "gen_proj_lite: cannot create %s\n", outputName.constData());
    return 1;
  }
  std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
  // The BEGIN at the end opens one transaction for all rows; without it each INSERT would be
  // committed, and synced to disk, by itself.
  if (!exec(db.get(),
            "CREATE TABLE spatial_ref_sys (name TEXT NOT NULL, crs_type TEXT NOT NULL, "
            "proj4text TEXT NOT NULL, folded_name TEXT NOT NULL, auth_name TEXT NOT NULL, "
            "auth_code TEXT NOT NULL); BEGIN")) {
    return 1;
  }
  sqlite3_stmt* rawInsert = nullptr;
  sqlite3_prepare_v2(db.get(), "INSERT INTO spatial_ref_sys VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1,
                     &rawInsert, nullptr);
  std::unique_ptr<sqlite3_stmt, StatementCloser> insert(rawInsert);
  if (!insert) return 1;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const PROJ_CRS_INFO& info = *list.get()[i];
    std::unique_ptr<PJ, ObjectCloser> crs(proj_create_from_database(
        context.get(), info.auth_name, info.code, PJ_CATEGORY_CRS, 0, nullptr));
    // The returned text belongs to `crs`, so it is copied by classicProjText while `crs` is alive.
    const char* projText =
        crs ? proj_as_proj_string(context.get(), crs.get(), PJ_PROJ_4, nullptr) : nullptr;
    // No PROJ.4 form means no row, so `written` can be lower than `count`.
    if (!projText) continue;
    const std::string text = classicProjText(projText);
    // Must be the same folding that is applied to the search text, or names would not match.
    const QByteArray folded = veyrun::foldCrsName(QString::fromUtf8(info.name)).toUtf8();
    // TRANSIENT makes SQLite copy the text at once; STATIC is enough for the type, which is a
    // string literal.
    sqlite3_bind_text(insert.get(), 1, info.name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.get(), 2, crsTypeText(info.type), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 3, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.get(), 4, folded.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.get(), 5, info.auth_name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.get(), 6, info.code, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
      std::fprintf(stderr, "gen_proj_lite: %s\n", sqlite3_errmsg(db.get()));
      return 1;
    }
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(insert.get());
    ++written;
  }
  // Finalized before the closing commands. COMMIT has to come first, as VACUUM cannot run inside a
  // transaction.
  insert.reset();
  if (!exec(db.get(), "COMMIT; VACUUM")) return 1;
  std::printf("gen_proj_lite: %d reference systems\n", written);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_proj_lite <PROJ database> <output file>\n");
    return 2;
  }
  // Written under a temporary name, so an interrupted build never leaves half a database.
  const QString output = QFile::decodeName(argv[2]);
  const QString partial = output + QStringLiteral(".part");
  const int status = generate(argv[1], partial);
  // QFile::rename does not overwrite, so the old output is removed first. The short-circuit keeps
  // that from happening after a failed generate, which leaves the previous database in place.
  if (status != 0 || (QFile::remove(output), !QFile::rename(partial, output))) {
    QFile::remove(partial);
    return status != 0 ? status : 1;
  }
  return 0;
}
