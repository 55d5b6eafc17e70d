/*
 * Stores each request as one row in reports plus one row per form field in report_fields, written
 * in a single transaction so that no report is kept with only part of its fields. Recording and
 * reading hold the same mutex for their whole run, since they share one connection and its
 * transaction state. Statement and Db release the SQLite handles when an exception passes through,
 * and a failed open, prepare, bind or step becomes a std::runtime_error.
 */
#include "server/ReportStore.h"

#include <sqlite3.h>

#include <stdexcept>

namespace devserver {

namespace {

// Runs on every open: the tables are created only when absent, while the foreign key setting has
// to be repeated because SQLite keeps it per connection. AUTOINCREMENT keeps ids from being
// reused, which reading by afterId relies on. The (report_id, position) key lets the same field
// name occur twice in one report.
const char* const kSchema =
    "PRAGMA foreign_keys = ON;"
    "CREATE TABLE IF NOT EXISTS reports ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  endpoint TEXT NOT NULL,"
    "  time_ms INTEGER NOT NULL,"
    "  body BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS report_fields ("
    "  report_id INTEGER NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
    "  position INTEGER NOT NULL,"
    "  key TEXT NOT NULL,"
    "  value TEXT NOT NULL,"
    "  PRIMARY KEY (report_id, position));";

// A prepared statement that finalises itself.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare leaves stmt_ null, so nothing leaks when the throw skips the
        // destructor.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may change before
    // the step.
    void bindText(int index, const std::string& text) {
        check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    }
    // The raw body may hold any bytes, so it is stored as a blob.
    void bindBlob(int index, const std::string& bytes) {
        check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }
    void bind(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
    }
    // The reset has to come before the next bind, which SQLite refuses on a statement that has
    // been stepped. It keeps the old values, so they are cleared separately.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string bytes(int column) const {
        // The pointer is fetched before the size, the order SQLite recommends; a zero-length value
        // comes back as a null pointer.
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }

  private:
    void check(int rc) const {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, because the message is SQLite's memory and is freed before the throw.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("sqlite: " + text);
    }
}

}  // namespace

struct ReportStore::Db {
    sqlite3* handle = nullptr;
    // Also runs when the ReportStore constructor throws, which matters because a failed open can
    // still hand back a handle. Closing null does nothing.
    ~Db() { sqlite3_close(handle); }
};

ReportStore::ReportStore(const std::string& path) : db_(std::make_unique<Db>()) {
    if (sqlite3_open_v2(path.c_str(), &db_->handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_->handle ? sqlite3_errmsg(db_->handle) : "out of memory";
        throw std::runtime_error("cannot open report database " + path + ": " + message);
    }
    // Waits up to two seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db_->handle, 2000);
    try {
        exec(db_->handle, kSchema);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("report database " + path + ": " + e.what());
    }
}

ReportStore::~ReportStore() = default;

std::int64_t ReportStore::record(const std::string& endpoint, std::int64_t timeMs,
                                 const std::string& body, const std::vector<FormField>& fields) {
    const std::lock_guard lock(mutex_);
    sqlite3* db = db_->handle;
    // Takes the write lock up front. It stands outside the try because a failed BEGIN leaves
    // nothing to roll back.
    exec(db, "BEGIN IMMEDIATE");
    try {
        Statement insert(db, "INSERT INTO reports (endpoint, time_ms, body) VALUES (?1, ?2, ?3)");
        insert.bindText(1, endpoint);
        insert.bind(2, timeMs);
        insert.bindBlob(3, body);
        insert.step();
        const std::int64_t id = sqlite3_last_insert_rowid(db);
        Statement field(db,
                        "INSERT INTO report_fields (report_id, position, key, value) "
                        "VALUES (?1, ?2, ?3, ?4)");
        std::int64_t position = 0;
        for (const FormField& f : fields) {
            field.bind(1, id);
            field.bind(2, position++);
            field.bindText(3, f.key);
            field.bindText(4, f.value);
            field.step();
            field.reset();
        }
        exec(db, "COMMIT");
        return id;
    } catch (...) {
        // Unwinding has already finalised the statements here. The rollback's own result is
        // ignored so that the first error is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<Report> ReportStore::reports(const ReportQuery& query) const {
    const std::lock_guard lock(mutex_);
    sqlite3* db = db_->handle;
    std::vector<Report> out;
    Statement rows(db,
                   "SELECT id, endpoint, time_ms, body FROM reports "
                   "WHERE (?1 = '' OR endpoint = ?1) AND id > ?2 ORDER BY id LIMIT ?3");
    rows.bindText(1, query.endpoint);
    rows.bind(2, query.afterId);
    // SQLite reads a negative LIMIT as no limit, so 0 is turned into -1.
    rows.bind(3, query.limit == 0 ? std::int64_t{-1} : static_cast<std::int64_t>(query.limit));
    while (rows.step()) {
        Report r;
        r.id = rows.integer(0);
        r.endpoint = rows.bytes(1);
        r.timeMs = rows.integer(2);
        r.body = rows.bytes(3);
        out.push_back(std::move(r));
    }
    Statement fields(db,
                     "SELECT key, value FROM report_fields WHERE report_id = ?1 ORDER BY position");
    for (Report& r : out) {
        fields.bind(1, r.id);
        while (fields.step()) r.fields.push_back({fields.bytes(0), fields.bytes(1)});
        fields.reset();
    }
    return out;
}

}  // namespace devserver
