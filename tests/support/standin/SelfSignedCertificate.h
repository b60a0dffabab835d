#pragma once

#include <filesystem>
#include <optional>

namespace orvane::test {

// A certificate for 127.0.0.1 and localhost signed by its own key, made fresh for one test. The
// key file is owner-only and lives only as long as the folder it was written to.
struct SelfSignedCertificate {
    std::filesystem::path certificate;  // PEM
    std::filesystem::path privateKey;   // PEM

    // None when OpenSSL cannot make one.
    static std::optional<SelfSignedCertificate> make(const std::filesystem::path& folder);
};

}  // namespace orvane::test
