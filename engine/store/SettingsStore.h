// The key-value settings store: typed values (bool, int, float, double, string) kept in
// an SQLite file, by default "settings.sqlite" in Files' writable path. Writes are
// batched in a transaction that flush() commits; a flushed value survives a crash or
// kill at any moment (write-ahead log, synchronous=FULL). Depends on Files and SQLite
// (whose headers stay in the .cpp). Any thread; calls are serialised by a lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace eng {

// Reading a value as another type than it was stored with:
//  - missing keys, and values that do not convert, give the default;
//  - bool <-> numbers: false/true are 0/1, any non-zero number reads as true;
//  - a number read as int is truncated towards zero; outside the int range it gives the
//    default; a NaN reads only as float, double or "nan", as bool or int it is the default;
//  - numbers read as string: decimal text, the shortest that reads back the same value
//    ("0.1" for the float 0.1f); bools read as "true" / "false";
//  - strings read as numbers are parsed whole ("12", "-3.5", "1e3", surrounding blanks
//    allowed); "true" / "false" also read as bool 1 / 0; anything else gives the default.
class SettingsStore {
  public:
    SettingsStore();
    ~SettingsStore();  // flushes
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process-wide store, opened on first use at the default file.
    static SettingsStore& shared();
    // Flushes and closes the shared store; the next shared() opens the default file again
    // (as Files sees the writable path then). For test isolation.
    static void resetShared();
    static std::string defaultPath();

    // Closes any open file (flushing it) and opens the one at `path`, creating it and its
    // directory. A file that is not a readable settings database is moved aside (logged)
    // and a fresh one started. When nothing can be opened the store keeps its values in
    // memory for this run and returns false. An existing file that cannot be written (a
    // read-only file or directory) is read as it is: its values are used, changes are kept
    // in memory for this run (flush() gives false), one line says so, and open gives true.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    bool isReadOnly() const;
    std::string path() const;  // "" while closed or in memory

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);

    // Commits the writes since the last flush to disk; true when they are durable (false
    // for a store kept in memory).
    bool flush();
    // Runs after each flush that committed writes to the file (the browser build copies
    // the writable folder to the page's lasting storage then).
    void setFlushListener(std::function<void()> listener);

    // Stored values, tagged with the type they were set as.
    struct Value {
        enum class Type { Bool, Integer, Float, Double, String };
        Type type = Type::Integer;
        long long integer = 0;  // Bool, Integer
        double real = 0.0;      // Float, Double
        std::string text;       // String
    };

  private:
    struct Database;
    std::optional<Value> read(const std::string& key);
    void write(const std::string& key, std::optional<Value> value);
    bool openLocked(const std::string& path);
    bool openMemoryLocked();
    void closeLocked();
    bool flushLocked();
    Database& databaseLocked();

    mutable std::mutex mutex_;
    std::unique_ptr<Database> db_;
    // Writes since the last flush; an empty optional is a deletion.
    std::map<std::string, std::optional<Value>> pending_;
    bool opensDefault_ = false;
    std::function<void()> flushListener_;  // the shared store reopens its default file on demand
};

}  // namespace eng
