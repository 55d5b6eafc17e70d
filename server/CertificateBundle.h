// The certificate-bundle files the game refreshes: "ssl_version.html" (the version text) and
// "ssl.zip" (the bundle), kept in a folder and read afresh on every request, so a test can
// change the version while the server runs. Missing files are created at start-up: the
// version text and a small demo zip (minizip). Depends on minizip, std::filesystem.
// Construct on one thread; read the files from any thread.
#pragma once

#include <filesystem>
#include <string>

namespace devserver {

class CertificateBundle {
  public:
    static constexpr const char* kVersionFile = "ssl_version.html";
    static constexpr const char* kBundleFile = "ssl.zip";

    // An empty folder means a private temporary one, removed with the object.
    // Throws std::runtime_error when the folder or a missing file cannot be written.
    explicit CertificateBundle(std::filesystem::path folder, const std::string& demoVersion = "1");
    ~CertificateBundle();
    CertificateBundle(const CertificateBundle&) = delete;
    CertificateBundle& operator=(const CertificateBundle&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The zip the server writes when none is there: "certs/ca-bundle.pem" (a nested path
    // without a directory entry) and "VERSION" holding the version text.
    static void writeDemoZip(const std::filesystem::path& zipPath, const std::string& version);

  private:
    std::filesystem::path folder_;
    bool temporary_ = false;
};

}  // namespace devserver
