/*
 * Fills a folder with the version text and the demo zip where they are missing. Both are written
 * under a ".part" name and then renamed into place. Only a folder made here is deleted with the
 * object; one named by the caller stays.
 */
#include "server/CertificateBundle.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace devserver {

namespace fs = std::filesystem;

namespace {

// Written to a side name and renamed, so a reader never sees half a file.
void writeFileAtomically(const fs::path& path, const std::string& bytes) {
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

fs::path makeTemporaryFolder() {
    // mkdtemp replaces the six X characters in place, so after the call pattern holds the name of
    // the folder it made.
    std::string pattern = (fs::temp_directory_path() / "busride-server-ssl-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder for the certificate bundle");
    }
    return pattern;
}

}  // namespace

CertificateBundle::CertificateBundle(fs::path folder, const std::string& demoVersion)
    : folder_(std::move(folder)) {
    if (folder_.empty()) {
        folder_ = makeTemporaryFolder();
        temporary_ = true;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) throw std::runtime_error("cannot create " + folder_.string() + ": " + ec.message());
    // Files already present are left alone, so a tester's own version text or bundle survives a
    // restart.
    if (!fs::exists(folder_ / kVersionFile))
        writeFileAtomically(folder_ / kVersionFile, demoVersion);
    if (!fs::exists(folder_ / kBundleFile)) writeDemoZip(folder_ / kBundleFile, demoVersion);
}

CertificateBundle::~CertificateBundle() {
    if (temporary_) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

void CertificateBundle::writeDemoZip(const fs::path& zipPath, const std::string& version) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"certs/ca-bundle.pem",
         "# Development certificate bundle served by the local server; it holds no "
         "certificates.\n"},
        {"VERSION", version},
    };
    const fs::path temp = zipPath.string() + ".part";
    zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot create " + temp.string());
    bool ok = true;
    for (const auto& [name, text] : entries) {
        zip_fileinfo info{};
        // A fixed date keeps the bundle the same bytes on every start.
        info.tmz_date.tm_year = 2026;
        // Months count from 0 here, so the entries are dated 1 January 2026.
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        // Once one call fails, ok stays false and short-circuits the rest, so later entries are
        // skipped.
        ok = ok &&
             zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose comes first in the expression so that it runs even after a failure; it writes the
    // central directory and frees the handle.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw std::runtime_error("cannot write " + zipPath.string());
    }
    fs::rename(temp, zipPath);
}

}  // namespace devserver
