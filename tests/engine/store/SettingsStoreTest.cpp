/*
 * Checks a key-value settings store kept in an SQLite file, working on real files in a scratch
 * directory. The fixture opens one store per test, and its reopen() takes values through flush,
 * close and open, so the same reads can be made from unflushed writes and then from disk. A store
 * sees its own writes at once; another connection sees them after a flush. Further tests give the
 * store files it cannot read or cannot write, and check what it falls back to: a fresh file beside
 * the old one, or values kept in memory. The shared instance is tested without the fixture, as it
 * takes its path from Files.
 */
#include "engine/store/SettingsStore.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "tests/support/ScratchDir.h"

using eng::SettingsStore;
namespace fs = std::filesystem;

namespace {

// Lists the entries directly in dir, in the order the system returns them; a directory that cannot
// be opened gives an empty list. The prefix also catches files that share the database's name and
// add a suffix.
std::vector<std::string> namesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            // rfind with position 0 can match at the very start only, which makes it a test for
            // the prefix without searching the rest of the name.
            if (std::string(e->d_name).rfind(prefix, 0) == 0) names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    return names;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    std::string file() const { return tmp / "settings.sqlite"; }
    // Flushes, closes and opens the same file again, as a new run of the app would.
    void reopen() {
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run.
        ASSERT_TRUE(store.flush());
        store.close();
        ASSERT_TRUE(store.open(file()));
    }
    // A fatal failure here makes gtest skip the test body, so tests may rely on an open store.
    void SetUp() override { ASSERT_TRUE(store.open(file())); }

    // Declared before the store, so it is destroyed after it: the database is closed before its
    // directory goes.
    testsupport::ScratchDir tmp;
    SettingsStore store;
};

}  // namespace

TEST_F(SettingsStoreTest, TypedValuesReadBackBeforeAndAfterReopening) {
    store.setBoolForKey("isBackSound", false);
    store.setIntegerForKey("is_korean", 1);
    store.setIntegerForKey("popup_index", -7);
    store.setFloatForKey("interval_popup_time", 1.7e12f);
    // The sum is not exactly 0.3 but 0.30000000000000004, so a value rounded to 15 digits on its
    // way to disk would not compare equal.
    store.setDoubleForKey("precise", 0.1 + 0.2);
    store.setStringForKey("current_ssl_version", "20240105");
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The last byte is not valid UTF-8, so strings have to be kept as bytes.
    store.setStringForKey("blob", std::string("a\0b\xff", 4));

    // The first pass reads values not flushed yet; the reopen at its end makes the second pass
    // read them from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before flush" : "after reopening");
        EXPECT_FALSE(store.getBoolForKey("isBackSound", true));
        EXPECT_EQ(store.getIntegerForKey("is_korean", -1), 1);
        EXPECT_EQ(store.getIntegerForKey("popup_index", 0), -7);
        EXPECT_EQ(store.getFloatForKey("interval_popup_time", 0.0f), 1.7e12f);
        EXPECT_EQ(store.getDoubleForKey("precise", 0.0), 0.1 + 0.2);
        EXPECT_EQ(store.getStringForKey("current_ssl_version", "0"), "20240105");
        EXPECT_EQ(store.getStringForKey("blob"), std::string("a\0b\xff", 4));
        reopen();
    }
    // Overwriting replaces the value and its type.
    store.setStringForKey("is_korean", "yes");
    reopen();
    EXPECT_EQ(store.getStringForKey("is_korean"), "yes");
    // The text does not convert to a number, so the default comes back; an answer of 1 would mean
    // the old integer had survived.
    EXPECT_EQ(store.getIntegerForKey("is_korean", -1), -1);
}

// The two bool reads use opposite defaults, so a fixed answer for missing keys would fail one of
// them. The last string read passes no default and gets an empty string.
TEST_F(SettingsStoreTest, MissingKeysGiveTheDefault) {
    EXPECT_TRUE(store.getBoolForKey("isBackSound", true));
    EXPECT_FALSE(store.getBoolForKey("isGameAutoPlay", false));
    EXPECT_EQ(store.getIntegerForKey("is_korean", -1), -1);
    EXPECT_EQ(store.getFloatForKey("popup_setting_time", -1.0f), -1.0f);
    EXPECT_EQ(store.getDoubleForKey("d", 2.5), 2.5);
    EXPECT_EQ(store.getStringForKey("current_ssl_version", "0"), "0");
    EXPECT_EQ(store.getStringForKey("nothing"), "");
    EXPECT_FALSE(store.hasKey("is_korean"));
}

TEST_F(SettingsStoreTest, AnyKeyTextIsStoredVerbatimAndKeptApart) {
    // The list mixes quotes and SQL text, pattern characters, control bytes, invalid UTF-8, an
    // empty key and a very long one. Neighbours such as "Key", "key" and "key " differ by case or
    // a blank and must not be merged.
    const std::vector<std::string> keys = {
        "plain",
        "it's",
        "say \"hi\"",
        "'; DROP TABLE settings; --",
        "\" OR 1=1 --",
        "event_%s_%f",
        "event_spring_1700000000.000000",
        "%",
        "_",
        "a%",
        "ab",
        "Key",
        "key",
        "key ",
        "",
        "back\\slash",
        "line\nbreak\ttab",
        "\x01\x02\x1f\x7f",
        "\xff\xfe not utf-8",
        "한국어 설정",
        "is_korean",
        "img_icon_a.png?v=2",
        std::string(2000, 'k'),
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The number ties a key to its place in the list: "a%" is entry 9 and holds 109, "ab" is
        // entry 10 and holds 110. Two keys taken for one would show the later number under both.
        store.setIntegerForKey(keys[i], static_cast<int>(i) + 100);
        store.setStringForKey("text:" + keys[i], keys[i]);
    }
    reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "key #" << i);
        EXPECT_EQ(store.getIntegerForKey(keys[i], -1), static_cast<int>(i) + 100);
        EXPECT_EQ(store.getStringForKey("text:" + keys[i], "?"), keys[i]);
    }
    EXPECT_FALSE(store.hasKey("a_"));  // no pattern matching on keys
    // Taken as a pattern this key would match all others, so the two reads after the reopen check
    // that its neighbours are still there.
    store.deleteValueForKey("%");
    reopen();
    EXPECT_FALSE(store.hasKey("%"));
    EXPECT_EQ(store.getIntegerForKey("a%", -1), 109);
    EXPECT_EQ(store.getIntegerForKey("ab", -1), 110);
}

TEST_F(SettingsStoreTest, ValuesConvertBetweenTypesByOneRule) {
    using Setter = std::function<void(SettingsStore&, const std::string&)>;
    // One stored value and what each getter makes of it. The odd default -999 marks a read that
    // could not convert, which a 0 would leave open.
    struct Case {
        const char* what;
        Setter set;
        bool asBool;      // read with default false
        int asInt;        // read with default -999
        double asDouble;  // read with default -999.0
        const char* asString;
    };
    // These build setters that hold the value by copy, since a setter is called long after the
    // call that made it has returned.
    auto b = [](bool v) -> Setter { return [v](auto& s, auto& k) { s.setBoolForKey(k, v); }; };
    auto i = [](int v) -> Setter { return [v](auto& s, auto& k) { s.setIntegerForKey(k, v); }; };
    auto f = [](float v) -> Setter { return [v](auto& s, auto& k) { s.setFloatForKey(k, v); }; };
    auto d = [](double v) -> Setter { return [v](auto& s, auto& k) { s.setDoubleForKey(k, v); }; };
    auto t = [](std::string v) -> Setter {
        return [v](auto& s, auto& k) { s.setStringForKey(k, v); };
    };
    // Numbers are cut towards zero: 2.75 reads as 2 and -2.75 as -2. 0.1f is 0 as an int and still
    // true as a bool, since it is not zero. 1e20 and "2147483648" do not fit an int and give the
    // default there, yet read fine as doubles. Text converts only as a whole: blanks around " 7\n"
    // are accepted, the tail of "12abc" is not.
    const Case cases[] = {
        {"bool true", b(true), true, 1, 1.0, "true"},
        {"bool false", b(false), false, 0, 0.0, "false"},
        {"int", i(42), true, 42, 42.0, "42"},
        {"int zero", i(0), false, 0, 0.0, "0"},
        {"int min", i(std::numeric_limits<int>::min()), true, std::numeric_limits<int>::min(),
         -2147483648.0, "-2147483648"},
        {"float", f(0.1f), true, 0, double(0.1f), "0.1"},
        {"float whole", f(-3.0f), true, -3, -3.0, "-3"},
        {"double truncates", d(2.75), true, 2, 2.75, "2.75"},
        {"negative double truncates", d(-2.75), true, -2, -2.75, "-2.75"},
        {"double beyond int", d(1e20), true, -999, 1e20, "1e+20"},
        {"string integer", t("12"), true, 12, 12.0, "12"},
        {"string with blanks", t(" 7\n"), true, 7, 7.0, " 7\n"},
        {"string real", t("3.9"), true, 3, 3.9, "3.9"},
        {"string exponent", t("1e3"), true, 1000, 1000.0, "1e3"},
        {"string zero", t("0"), false, 0, 0.0, "0"},
        {"string true", t("true"), true, 1, 1.0, "true"},
        {"string false", t("false"), false, 0, 0.0, "false"},
        {"string beyond int", t("2147483648"), true, -999, 2147483648.0, "2147483648"},
        {"string words", t("abc"), false, -999, -999.0, "abc"},
        {"string trailing junk", t("12abc"), false, -999, -999.0, "12abc"},
        {"empty string", t(""), false, -999, -999.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int pass = 0; pass < 2; ++pass) {
            c.set(store, "k");
            // The value is set again in both passes, but just the second one goes through the
            // file, so conversion must not depend on where the value comes from.
            if (pass == 1) reopen();
            EXPECT_EQ(store.getBoolForKey("k", false), c.asBool);
            EXPECT_EQ(store.getIntegerForKey("k", -999), c.asInt);
            EXPECT_EQ(store.getDoubleForKey("k", -999.0), c.asDouble);
            // The expected float is the double narrowed, which also covers the default, as -999 is
            // exact in both types.
            EXPECT_EQ(store.getFloatForKey("k", -999.0f), static_cast<float>(c.asDouble));
            EXPECT_EQ(store.getStringForKey("k", "default"), c.asString);
        }
    }
    // Non-convertible reads keep whatever default the caller passes.
    store.setStringForKey("k", "abc");
    // The table reads bools with a default of false, which looks the same as a conversion to
    // false. A default of true tells the two apart.
    EXPECT_TRUE(store.getBoolForKey("k", true));

    // SQLite turns a NaN bound as a double into NULL, so its way through the file gets a check of
    // its own. NaN is unequal to itself, hence isnan, and as an int or a bool it yields the
    // caller's default.
    store.setFloatForKey("nan", std::numeric_limits<float>::quiet_NaN());
    reopen();
    EXPECT_TRUE(std::isnan(store.getFloatForKey("nan", 1.0f)));
    EXPECT_EQ(store.getIntegerForKey("nan", -1), -1);
    EXPECT_TRUE(store.getBoolForKey("nan", true));
    EXPECT_FALSE(store.getBoolForKey("nan", false));
}

TEST_F(SettingsStoreTest, DeletedKeysAreGoneAndHasKeySeesUnflushedWrites) {
    EXPECT_FALSE(store.hasKey("isCheckPrivacy"));
    store.setBoolForKey("isCheckPrivacy", true);
    EXPECT_TRUE(store.hasKey("isCheckPrivacy"));
    reopen();
    EXPECT_TRUE(store.hasKey("isCheckPrivacy"));

    store.deleteValueForKey("isCheckPrivacy");
    // Read before any flush: the pending deletion has to hide the value that is still in the file.
    EXPECT_FALSE(store.hasKey("isCheckPrivacy"));
    EXPECT_FALSE(store.getBoolForKey("isCheckPrivacy", false));
    reopen();
    EXPECT_FALSE(store.hasKey("isCheckPrivacy"));

    // The last write of a batch wins, deletions included.
    store.setIntegerForKey("x", 1);
    store.deleteValueForKey("x");
    // Set, deleted and set again within one flush, so the writes must take effect in their order:
    // y ends as 2, while x above ends as deleted.
    store.setIntegerForKey("y", 1);
    store.deleteValueForKey("y");
    store.setIntegerForKey("y", 2);
    reopen();
    EXPECT_FALSE(store.hasKey("x"));
    EXPECT_EQ(store.getIntegerForKey("y", 0), 2);
    store.deleteValueForKey("never there");
    // Deleting a key that was never stored is no error, and the flush still succeeds.
    EXPECT_TRUE(store.flush());
}

TEST_F(SettingsStoreTest, ClosingCommitsWritesThatWereNotFlushed) {
    store.setIntegerForKey("late", 5);
    // No flush comes before this, so the value can reach the file through close alone.
    store.close();
    EXPECT_FALSE(store.isOpen());
    ASSERT_TRUE(store.open(file()));
    EXPECT_EQ(store.getIntegerForKey("late", 0), 5);
    EXPECT_EQ(store.path(), file());
}

TEST_F(SettingsStoreTest, FlushedValuesAreSeenByAnotherConnection) {
    SettingsStore other;
    ASSERT_TRUE(other.open(file()));
    store.setIntegerForKey("popup_index", 3);
    EXPECT_FALSE(other.hasKey("popup_index"));  // not flushed yet
    ASSERT_TRUE(store.flush());
    // The other store was opened before the value was written and is not reopened, so it must not
    // go on answering from what it saw at opening.
    EXPECT_EQ(other.getIntegerForKey("popup_index", -1), 3);
    other.setIntegerForKey("popup_index", 4);
    ASSERT_TRUE(other.flush());
    // This store wrote 3 itself and still has to return 4: values it has flushed must not hide
    // later changes in the file.
    EXPECT_EQ(store.getIntegerForKey("popup_index", -1), 4);
}

// A damaged file (no database, a database header this SQLite cannot read or write, a
// settings table of another shape, a damaged page) is moved aside and a fresh one started: the
// settings it held are lost, saving new ones never is.
TEST_F(SettingsStoreTest, AnUnreadableFileIsMovedAsideAndAFreshOneStarted) {
    // The cases below replace the file themselves, so the fixture's connection to it must be
    // closed first.
    store.close();
    // Runs the SQL on a new database and returns the file's bytes. The old file is removed first
    // so that calls do not build on each other, and the database is closed before it is read.
    const auto database = [&](const char* sql) {
        const std::string path = tmp / "made.sqlite";
        std::remove(path.c_str());
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return eng::Files::shared().getStringFromFile(path);
    };
    std::string badFormat = database("CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    badFormat[18] = badFormat[19] = 9;  // read and write versions no SQLite knows
    std::string unwritable = database("CREATE TABLE t(x);");
    unwritable[19] = 3;  // a write version no SQLite knows: it would only read the file
    std::string rows =
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
        "NULL, value) WITHOUT ROWID;";
    // Enough rows to spread the table over several pages, in the shape of a valid settings table,
    // so that the damage below is all that is wrong with the file.
    for (int i = 0; i < 300; ++i)
        rows += "INSERT INTO settings VALUES('key" + std::to_string(i) + "', 4, '" +
                std::string(40, 'v') + "');";
    std::string damagedPage = database(rows.c_str());
    // Makes sure the bytes overwritten next lie inside the file. With pages of 4096 bytes they are
    // the start of the fourth page, at offset 12288; the first page, which holds the schema, stays
    // whole.
    ASSERT_GT(damagedPage.size(), 4u * 4096);
    std::fill(damagedPage.begin() + 3 * 4096, damagedPage.begin() + 3 * 4096 + 64, '\xff');
    const struct {
        const char* what;
        std::string bytes;
        bool untouched;  // SQLite's open does not rewrite its header first
    } cases[] = {
        {"not a database", std::string(8192, '\x5a'), true},
        {"a file format of another version", badFormat, true},
        {"a format it can read but not write", unwritable, true},
        {"a damaged page the schema does not show", damagedPage, false},
        {"a settings table of another shape",
         database(
             "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', 1);"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the file moved aside by the case before, so that finding exactly one
        // further down means this case made it.
        for (const auto& name : namesStartingWith(tmp.path(), "settings.sqlite"))
            std::remove((tmp / name).c_str());
        {
            // The inner block closes the stream, so the bytes are in the file before the store
            // opens it.
            std::ofstream out(file(), std::ios::binary);
            out << c.bytes;
        }
        eng::LogCapture log;
        ASSERT_TRUE(store.open(file()));
        EXPECT_TRUE(log.containsSubstring("moved the unreadable"));
        store.setIntegerForKey("is_korean", 0);
        // Being open is not enough: the fresh file must also take a value and give it back after a
        // reopen.
        reopen();
        EXPECT_EQ(store.getIntegerForKey("is_korean", -1), 0);
        store.close();

        auto aside = namesStartingWith(tmp.path(), "settings.sqlite.broken-");
        ASSERT_EQ(aside.size(), 1u);
        const std::string kept = eng::Files::shared().getStringFromFile(tmp / aside[0]);
        // The size is compared in all cases, the content just where opening leaves the header
        // alone.
        EXPECT_EQ(kept.size(), c.bytes.size());
        if (c.untouched) {
            EXPECT_TRUE(kept == c.bytes) << "kept for inspection as it was";
        }
    }
}

TEST_F(SettingsStoreTest, AnUnusableLocationKeepsValuesInMemoryForTheRun) {
    store.close();
    // A path below a regular file cannot be created whatever rights the process has, so this fails
    // for root as well. The temporary stream is closed at the end of the statement.
    std::ofstream(tmp / "plain") << "a file, not a directory";
    eng::LogCapture log;
    EXPECT_FALSE(store.open(tmp / "plain/settings.sqlite"));
    EXPECT_FALSE(store.isOpen());
    // The store is not open, yet it takes the value and returns it below; the false from flush is
    // how a caller learns that it will not last.
    store.setIntegerForKey("is_korean", 1);
    EXPECT_FALSE(store.flush());  // not durable
    EXPECT_EQ(store.getIntegerForKey("is_korean", -1), 1);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsReadAndChangesStayInMemory) {
    store.setIntegerForKey("is_korean", 1);
    store.setStringForKey("agree", "yes");
    reopen();
    // Closed with nothing pending, so the file on disk holds both values before its permissions
    // change.
    store.close();
    // In the first case the file may be written but SQLite cannot create its journal beside it; in
    // the second the directory is open and the file itself is not.
    const struct {
        const char* name;
        fs::perms directory, file;
    } cases[] = {
        {"read-only directory", fs::perms(0555), fs::perms(0644)},
        {"read-only file", fs::perms(0777), fs::perms(0444)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(file(), c.file);
        fs::permissions(tmp.path(), c.directory);
        // In a child that may not write here (as root: as nobody, whom the modes bind).
        EXPECT_EXIT(
            {
                if (::geteuid() == 0 &&
                    (::setgroups(0, nullptr) || ::setgid(65534) || ::setuid(65534)))
                    std::_Exit(9);
                auto check = [](bool ok, const char* what) {
                    // The child reports through its exit code, as its failures would not be
                    // counted in the parent: 0 when all checks hold, 1 for a failed check, named
                    // on stderr, and 9 when it could not switch user. _Exit runs no destructors,
                    // so the child leaves the parent's scratch directory alone.
                    if (ok) return;
                    std::fprintf(stderr, "failed: %s\n", what);
                    std::_Exit(1);
                };
                SettingsStore reader;
                eng::LogCapture log;
                check(reader.open(file()), "opens");
                check(reader.isReadOnly(), "read-only");
                check(reader.getIntegerForKey("is_korean", -1) == 1, "stored int");
                check(reader.getStringForKey("agree") == "yes", "stored text");
                reader.setIntegerForKey("is_korean", 0);
                check(reader.getIntegerForKey("is_korean", -1) == 0, "change seen in memory");
                check(!reader.flush(), "flush is not durable");
                check(log.lines().size() == 1 && log.containsSubstring("can not be written"),
                      "one line");
                reader.close();
                check(reader.open(file()) && reader.getIntegerForKey("is_korean", -1) == 1,
                      "the file is unchanged");
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        // Gives write access back for the next case, for the store opened after the loop and for
        // the removal of the directory.
        fs::permissions(tmp.path(), fs::perms::owner_all);
        fs::permissions(file(), fs::perms(0644));
    }
    ASSERT_TRUE(store.open(file()));
    // The children set 0 in memory, so a 1 here shows that none of it reached the file.
    EXPECT_EQ(store.getIntegerForKey("is_korean", -1), 1);
    EXPECT_FALSE(store.isReadOnly());
}

TEST(SettingsStoreShared, LivesInTheWritablePathAndReopensAfterReset) {
    testsupport::ScratchDir tmp;
    // Set before the reset and the first use, because the shared store derives its default path
    // from the writable path when it opens.
    eng::Files::shared().setWritablePath(tmp / "app");
    SettingsStore::resetShared();
    SettingsStore& shared = SettingsStore::shared();
    shared.setStringForKey("current_ssl_version", "7");
    ASSERT_TRUE(shared.flush());
    EXPECT_EQ(shared.path(), tmp / "app/settings.sqlite");
    EXPECT_EQ(SettingsStore::defaultPath(), tmp / "app/settings.sqlite");
    EXPECT_TRUE(eng::Files::shared().isFileExist(tmp / "app/settings.sqlite"));

    // A reset closes the file; the next use opens the default file again.
    SettingsStore::resetShared();
    // Has to be checked before the next line, where calling shared() opens the file again. The
    // reference stays usable, since a reset closes the object and does not replace it.
    EXPECT_FALSE(shared.isOpen());
    EXPECT_EQ(&SettingsStore::shared(), &shared);
    EXPECT_EQ(shared.getStringForKey("current_ssl_version", "0"), "7");

    // It can be pointed at another file, e.g. a test's own.
    ASSERT_TRUE(shared.open(tmp / "elsewhere.sqlite"));
    EXPECT_FALSE(shared.hasKey("current_ssl_version"));
    // Closes the store and then resets Files, so that neither still refers to the scratch
    // directory when it is removed at the end of the test.
    SettingsStore::resetShared();
    eng::Files::resetShared();
}
