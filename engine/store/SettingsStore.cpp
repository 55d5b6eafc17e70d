#include "engine/store/SettingsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/media/Files.h"

namespace eng {
namespace {

using Value = SettingsStore::Value;
using Type = Value::Type;

// The result is a view into the caller's characters, so it must not outlive them. For " 12\n"
// first is 1 and last is 2, giving the two characters "12"; text of blanks alone gives an empty
// view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The whole text as a number, or nothing.
std::optional<double> parseNumber(const std::string& text) {
    std::string_view t = trimmed(text);
    if (t.empty()) return std::nullopt;
    const char* end = t.data() + t.size();
    long long integer = 0;
    // Requiring r.ptr to reach the end rejects trailing text: "12px" stops at the p and is no
    // number. from_chars ignores the locale, so the decimal point is a dot everywhere.
    if (auto r = std::from_chars(t.data(), end, integer); r.ec == std::errc() && r.ptr == end) {
        return static_cast<double>(integer);
    }
    // Text the integer parse left unfinished or found too large comes here: "1e3" stopped at the e
    // above and now gives 1000.
    double real = 0.0;
    if (auto r = std::from_chars(t.data(), end, real); r.ec == std::errc() && r.ptr == end) {
        return real;
    }
    return std::nullopt;
}

// Integers kept exact (a 64-bit value does not survive a trip through double).
std::optional<long long> parseInteger(const std::string& text) {
    std::string_view t = trimmed(text);
    const char* end = t.data() + t.size();
    long long integer = 0;
    // Empty text needs no check of its own, because from_chars reports an error for an empty
    // range.
    if (auto r = std::from_chars(t.data(), end, integer); r.ec == std::errc() && r.ptr == end) {
        return integer;
    }
    return std::nullopt;
}

std::optional<double> asReal(const Value& v) {
    switch (v.type) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<double>(v.integer);
        case Type::Float:
        case Type::Double:
            return v.real;
        case Type::String:
            // The words are tried first, as parseNumber would give nothing for them.
            if (trimmed(v.text) == "true") return 1.0;
            if (trimmed(v.text) == "false") return 0.0;
            return parseNumber(v.text);
    }
    return std::nullopt;
}

// Yields nothing instead of clamping when the value lies outside int, so the getters fall back to
// their default.
std::optional<int> asInt(const Value& v) {
    if (v.type == Type::Bool || v.type == Type::Integer) {
        if (v.integer < std::numeric_limits<int>::min() ||
            v.integer > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(v.integer);
    }
    if (v.type == Type::String) {
        // Whole-number text takes the exact path and ends there: "3000000000" parses, fails the
        // range test in the inner call and gives nothing. Text such as "3.9" goes on to asReal.
        if (auto exact = parseInteger(v.text)) return asInt(Value{Type::Integer, *exact, 0.0, {}});
    }
    auto real = asReal(v);
    // A NaN compares false with both limits, so the range test below would let it through.
    if (!real || std::isnan(*real)) return std::nullopt;
    // Truncating before the range test lets 2147483647.5 in as 2147483647, and -3.9 becomes -3.
    // The test must precede the cast, since converting an out-of-range double to int is undefined;
    // infinities are stopped there too.
    double truncated = std::trunc(*real);
    if (truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(truncated);
}

// Goes through asReal and not asInt, which would truncate 0.5 to 0 and read it as false. The text
// "0.0" is false.
std::optional<bool> asBool(const Value& v) {
    auto real = asReal(v);
    if (!real || std::isnan(*real)) return std::nullopt;
    return *real != 0.0;
}

// The argument type selects the to_chars overload, and with it how many digits identify the
// number. The shortest form of a float or double fits well within the buffer.
template <typename T>
std::string shortestText(T number) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, r.ptr);
}

std::string asText(const Value& v) {
    switch (v.type) {
        case Type::Bool:
            return v.integer != 0 ? "true" : "false";
        case Type::Integer:
            return std::to_string(v.integer);
        case Type::Float:
            // Narrowing back to float matters: 0.1f held as a double would print as
            // 0.10000000149011612, while the float overload gives "0.1".
            return shortestText(static_cast<float>(v.real));
        case Type::Double:
            return shortestText(v.real);
        case Type::String:
            return v.text;
    }
    return {};
}

// The name SQLite reserves for a private in-memory database, whose contents vanish when its
// connection closes.
constexpr const char* kMemory = ":memory:";

// A file name as an SQLite URI path: the characters a URI gives a meaning are escaped.
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    // Unsigned, so that a byte such as 0xC3 prints as two hex digits and is not sign-extended.
    for (unsigned char c : path) {
        // Unescaped, a question mark in a file name would start the query part that openReadOnly
        // appends. "/a b?" becomes "file:/a%20b%3F".
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            // Room for the percent sign, two hex digits and the terminator.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

}  // namespace

// One SQLite connection with its prepared statements.
struct SettingsStore::Database {
    sqlite3* handle = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    std::string path;  // "" in memory
    bool readOnly = false;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    // Statements go before the connection, because sqlite3_close refuses with SQLITE_BUSY while
    // any is left. Null pointers are harmless here, so a half-opened object can be destroyed.
    ~Database() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_close(handle);
    }

    // False for a read-only connection, which prepares select alone; put relies on this to refuse.
    bool ready() const { return select && upsert && erase; }

    bool exec(const char* sql) {
        return handle && sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    int errorCode() const { return handle ? sqlite3_errcode(handle) : SQLITE_CANTOPEN; }
    const char* errorText() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    // SQLITE_OK, or the code of the step that failed.
    int open(const std::string& file) {
        const char* name = file.empty() ? kMemory : file.c_str();
        int rc =
            sqlite3_open_v2(name, &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return rc;
        // A write-protected file opens for reading only; it is read as such (openReadOnly).
        if (sqlite3_db_readonly(handle, "main") == 1) return SQLITE_READONLY;
        path = file;
        sqlite3_busy_timeout(handle, 5000);
        // A read of the schema fails here, not later, when the file is not a database.
        // The value column has no declared type, so each value keeps its storage class.
        constexpr const char* kSchema =
            "CREATE TABLE IF NOT EXISTS settings("
            "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
        const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema};
        for (const char* sql : setup) {
            if (!exec(sql)) return errorCode();
        }
        if ((rc = prepare("SELECT type, value FROM settings WHERE key = ?1", &select)) ||
            (rc = prepare("INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)",
                          &upsert)) ||
            (rc = prepare("DELETE FROM settings WHERE key = ?1", &erase))) {
            return rc;
        }
        // Damaged pages that the schema read does not touch would fail the first write, and
        // every write of every later run; the file is small, so it is checked whole.
        return intact() ? SQLITE_OK : SQLITE_CORRUPT;
    }

    // PRAGMA quick_check answers one row "ok" for a sound file.
    bool intact() {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK)
            return false;
        bool ok = false;
        if (sqlite3_step(check) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            ok = text && std::string_view(text) == "ok";
        }
        sqlite3_finalize(check);
        return ok;
    }

    // Reads an existing settings file that cannot be written. The write-ahead log wants its
    // index file beside the database; where even that cannot be made, the file is read as
    // it stands (a cleanly closed store has everything in it).
    int openReadOnly(const std::string& file) {
        int rc = SQLITE_CANTOPEN;
        for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
            // A failed attempt may have left a handle open, so it is closed before the next. No
            // statement is alive at this point: a failed prepare leaves select null, and the
            // failed count below finalizes it.
            sqlite3_close(handle);
            handle = nullptr;
            rc = sqlite3_open_v2((uriOf(file) + query).c_str(), &handle,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (rc != SQLITE_OK) continue;
            if ((rc = prepare("SELECT type, value FROM settings WHERE key = ?1", &select)))
                continue;
            // Preparing a statement reads only the schema; counting the rows makes SQLite read the
            // table itself.
            if (!exec("SELECT count(*) FROM settings")) {
                // The code is taken first, before further calls on the handle can replace it.
                rc = errorCode();
                sqlite3_finalize(select);
                select = nullptr;
                continue;
            }
            path = file;
            readOnly = true;
            return SQLITE_OK;
        }
        return rc;
    }

    int prepare(const char* sql, sqlite3_stmt** stmt) {
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        return sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    }

    // The key is parameter 1 in all three statements. The statement must have been reset, as
    // SQLite refuses to bind to one in mid-run. SQLITE_TRANSIENT makes SQLite copy the text, so
    // the caller's string need not stay alive.
    void bindKey(sqlite3_stmt* stmt, const std::string& key) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }

    std::optional<Value> get(const std::string& key) {
        if (!select) return std::nullopt;
        sqlite3_reset(select);
        bindKey(select, key);
        // A failed step is treated like a missing row: both give nothing.
        if (sqlite3_step(select) != SQLITE_ROW) {
            sqlite3_reset(select);
            return std::nullopt;
        }
        Value v;
        // The type column holds the enumerator's position, so reordering Type would change the
        // meaning of files already written. A number outside the enum is read as text.
        int type = sqlite3_column_int(select, 0);
        if (type < 0 || type > static_cast<int>(Type::String))
            type = static_cast<int>(Type::String);
        v.type = static_cast<Type>(type);
        switch (v.type) {
            case Type::Bool:
            case Type::Integer:
                v.integer = sqlite3_column_int64(select, 1);
                break;
            case Type::Float:
            case Type::Double:
                // SQLite keeps a NaN as NULL.
                v.real = sqlite3_column_type(select, 1) == SQLITE_NULL
                             ? std::numeric_limits<double>::quiet_NaN()
                             : sqlite3_column_double(select, 1);
                break;
            case Type::String: {
                // The text is fetched before its byte count, so that the count refers to the same
                // encoding. The pointer lasts only until the reset, hence the copy.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                if (text)
                    v.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
                break;
            }
        }
        // Ends the read, so that the idle statement does not hold a snapshot of the database open.
        sqlite3_reset(select);
        return v;
    }

    // An empty optional selects the delete statement. Deleting a key that has no row still ends in
    // SQLITE_DONE and counts as success.
    bool put(const std::string& key, const std::optional<Value>& value) {
        if (!ready()) return false;
        sqlite3_stmt* stmt = value ? upsert : erase;
        sqlite3_reset(stmt);
        bindKey(stmt, key);
        if (value) {
            sqlite3_bind_int(stmt, 2, static_cast<int>(value->type));
            switch (value->type) {
                case Type::Bool:
                case Type::Integer:
                    sqlite3_bind_int64(stmt, 3, value->integer);
                    break;
                case Type::Float:
                case Type::Double:
                    // A float was widened to double when it was set, which loses nothing; the type
                    // column remembers that it was a float.
                    sqlite3_bind_double(stmt, 3, value->real);
                    break;
                case Type::String:
                    sqlite3_bind_text(stmt, 3, value->text.data(),
                                      static_cast<int>(value->text.size()), SQLITE_TRANSIENT);
                    break;
            }
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    }
};

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

SettingsStore& SettingsStore::shared() {
    // Initialising a local static is thread-safe, and opensDefault_ is set before any caller sees
    // the pointer. No file is opened here; databaseLocked does that on first use.
    static SettingsStore* store = [] {
        auto* s = new SettingsStore();  // never destroyed: settings may be written during exit
        s->opensDefault_ = true;
        return s;
    }();
    return *store;
}

// The object itself stays, so references from shared() remain valid and the flush listener stays
// registered.
void SettingsStore::resetShared() {
    shared().close();
}

std::string SettingsStore::defaultPath() {
    return Files::shared().getWritablePath() + "settings.sqlite";
}

bool SettingsStore::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Closing first sends the pending writes to the file they were made for, not to the new one.
    closeLocked();
    return openLocked(path);
}

namespace {

// Whether an open failed on the file's content rather than on access to it: not only a file
// that is no database or a corrupt one, but a header of a format this SQLite cannot read, a
// table of another shape or anything else wrong inside. Kept, such a file would leave every
// later run without a way to save.
bool isDamage(int primary) {
    switch (primary) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return false;
        default:
            return true;
    }
}

}  // namespace

bool SettingsStore::openLocked(const std::string& path) {
    if (path.empty()) return openMemoryLocked();
    Paths::createDirectories(Paths::parentFolder(path));
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto db = std::make_unique<Database>();
        int rc = db->open(path);
        if (rc == SQLITE_OK) {
            db_ = std::move(db);
            return true;
        }
        int primary = rc & 0xff;
        // A file this process may write that SQLite still opens for reading only states a
        // format it cannot write: damage too.
        const bool damaged =
            isDamage(primary) || (primary == SQLITE_READONLY && ::access(path.c_str(), W_OK) == 0 &&
                                  ::access(Paths::parentFolder(path).c_str(), W_OK) == 0);
        if (!damaged && Files::shared().isFileExist(path)) {
            auto reader = std::make_unique<Database>();
            if (reader->openReadOnly(path) == SQLITE_OK) {
                logWarning(
                    "settings store: %s can not be written: using its values, keeping "
                    "changes in memory for this run",
                    path.c_str());
                db_ = std::move(reader);
                return true;
            }
        }
        logError("settings store: can not open %s: %s", path.c_str(), db->errorText());
        if (attempt > 0 || !damaged) break;
        db.reset();
        // Keep the unreadable file for inspection and start afresh, so that a damaged
        // file costs the saved settings but never the ability to save new ones.
        std::string aside = path + ".broken-" + std::to_string(std::time(nullptr));
        std::rename(path.c_str(), aside.c_str());
        std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        logWarning("settings store: moved the unreadable %s to %s", path.c_str(), aside.c_str());
    }
    logWarning("settings store: keeping settings in memory for this run");
    openMemoryLocked();
    return false;
}

bool SettingsStore::openMemoryLocked() {
    // db_ is assigned before opening and kept on failure, so there is an object to call; get, put
    // and exec check their own handles.
    db_ = std::make_unique<Database>();
    if (db_->open("") == SQLITE_OK) return true;
    // Without even memory, reads give defaults and flushes fail; nothing crashes.
    logError("settings store: can not open an in-memory store: %s", db_->errorText());
    return false;
}

void SettingsStore::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void SettingsStore::closeLocked() {
    if (!pending_.empty()) flushLocked();
    // Writes that could not be committed, such as those made over a read-only file, are dropped
    // here; left in place they would end up in the next file opened.
    pending_.clear();
    db_.reset();
}

bool SettingsStore::isOpen() const {
    std::lock_guard lock(mutex_);
    // An in-memory database has an empty path and so does not count as open; nor does a store that
    // has yet to be used.
    return db_ != nullptr && !db_->path.empty();
}

bool SettingsStore::isReadOnly() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr && db_->readOnly;
}

std::string SettingsStore::path() const {
    std::lock_guard lock(mutex_);
    return db_ ? db_->path : std::string();
}

SettingsStore::Database& SettingsStore::databaseLocked() {
    // A plain store that was never opened keeps its values in memory.
    if (!db_) openLocked(opensDefault_ ? defaultPath() : std::string());
    return *db_;
}

std::optional<SettingsStore::Value> SettingsStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    // A pending entry wins over the table even when it is an empty optional, so a deleted key
    // reads as missing before the flush.
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    return databaseLocked().get(key);
}

void SettingsStore::write(const std::string& key, std::optional<Value> value) {
    std::lock_guard lock(mutex_);
    databaseLocked();  // a write belongs to the file that is current when it is made
    // Repeated writes to one key overwrite each other here, and only the last reaches the table.
    pending_[key] = std::move(value);
}

bool SettingsStore::flush() {
    std::lock_guard lock(mutex_);
    return flushLocked();
}

// The listener is called with mutex_ held, so it must not call back into this store.
void SettingsStore::setFlushListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    flushListener_ = std::move(listener);
}

bool SettingsStore::flushLocked() {
    // Nothing to write counts as success, and the listener does not run.
    if (pending_.empty()) return true;
    Database& db = databaseLocked();
    if (db.readOnly) return false;  // the changes live on in pending_
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the batch.
    bool ok = db.exec("BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        ok = db.put(it->first, it->second);
    }
    if (ok && db.exec("COMMIT")) {
        // Cleared only after the commit: until then the map is the sole sure copy of these writes.
        pending_.clear();
        if (db.path.empty()) return false;  // kept, but only in memory
        if (flushListener_) flushListener_();
        return true;
    }
    // Logged before the rollback, which would replace the connection's error message.
    logError("settings store: flush failed: %s", db.errorText());
    db.exec("ROLLBACK");
    return false;  // the writes stay pending for the next flush
}

// The default covers two cases, here and in the numeric getters: no such key, and a value that
// does not convert, such as the text "yes".
bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    auto v = read(key);
    return v ? asBool(*v).value_or(defaultValue) : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    auto v = read(key);
    return v ? asInt(*v).value_or(defaultValue) : defaultValue;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    auto v = read(key);
    auto real = v ? asReal(*v) : std::nullopt;
    return real ? static_cast<float>(*real) : defaultValue;
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    auto v = read(key);
    return v ? asReal(*v).value_or(defaultValue) : defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) {
    auto v = read(key);
    // Every stored type has a text form, so the default is used only for a missing key.
    return v ? asText(*v) : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    write(key, Value{Type::Bool, value ? 1 : 0, 0.0, {}});
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    write(key, Value{Type::Integer, value, 0.0, {}});
}

// The Float tag, and not just the number, is what lets getStringForKey print the short float form.
void SettingsStore::setFloatForKey(const std::string& key, float value) {
    write(key, Value{Type::Float, 0, value, {}});
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    write(key, Value{Type::Double, 0, value, {}});
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    write(key, Value{Type::String, 0, 0.0, value});
}

// Tells whether a value is stored, not whether it converts: a key holding "yes" exists although
// getIntegerForKey gives its default.
bool SettingsStore::hasKey(const std::string& key) {
    return read(key).has_value();
}

// Recorded as an empty optional; the row stays in the table, hidden from read, until a flush.
void SettingsStore::deleteValueForKey(const std::string& key) {
    write(key, std::nullopt);
}

}  // namespace eng
