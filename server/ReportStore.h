// Records the requests the game sends (endpoint, decoded form fields in order, the raw body,
// the arrival time) in SQLite, with bound parameters only, and reads them back for the
// inspection endpoint. Depends on SQLite (inside the .cpp only).
// Thread-safe: the HTTP workers record concurrently; one lock serialises the connection.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/FormBody.h"

namespace devserver {

struct Report {
    std::int64_t id = 0;
    std::string endpoint;
    std::int64_t timeMs = 0;  // wall clock, milliseconds since the epoch
    std::string body;         // byte for byte as received
    std::vector<FormField> fields;
};

// Which reports to read back; the defaults select all.
struct ReportQuery {
    std::string endpoint;      // exact path, empty for every endpoint
    std::int64_t afterId = 0;  // only reports with a larger id (to read just the new ones)
    std::size_t limit = 0;     // at most this many (the oldest), 0 for all
};

class ReportStore {
  public:
    // path is a file name or ":memory:"; throws std::runtime_error when it cannot be opened.
    explicit ReportStore(const std::string& path);
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // Returns the new report's id; throws std::runtime_error when the write fails.
    std::int64_t record(const std::string& endpoint, std::int64_t timeMs, const std::string& body,
                        const std::vector<FormField>& fields);
    // Oldest first.
    std::vector<Report> reports(const ReportQuery& query = {}) const;

  private:
    struct Db;
    std::unique_ptr<Db> db_;
    mutable std::mutex mutex_;
};

}  // namespace devserver
