// The development server: the init-data endpoint, the show/click/event reports (recorded in
// SQLite), the promotion pictures, the certificate-bundle files, placeholder pages for the
// links the demo content names, and the loopback-only inspection endpoint /dev/reports.
// Depends on cpp-httplib (inside the .cpp), ServerConfig, ReportStore, ContentFolder,
// CertificateBundle. start/stop from one owning thread; requests run on the HTTP workers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "server/ServerConfig.h"
#include "server/ServerOptions.h"

namespace devserver {

class DevServer {
  public:
    // Opens the report database and prepares the certificate bundle; throws
    // std::runtime_error when either fails.
    DevServer(ServerConfig config, ServerOptions options);
    ~DevServer();  // stops
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts answering on a worker thread; returns the bound port (the free one
    // chosen for port 0). Throws std::runtime_error when the address cannot be bound.
    int start();
    void stop();

    int port() const;
    // http://HOST:PORT, what "${BASE}" becomes in the configuration's texts; a wildcard
    // bind address is given as 127.0.0.1.
    std::string baseUrl() const;
    // Where ssl_version.html and ssl.zip are read from.
    std::filesystem::path certificateFolder() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
