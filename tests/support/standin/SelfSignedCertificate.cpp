#include "support/standin/SelfSignedCertificate.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace orvane::test {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Parses OpenSSL's config-string form of one extension against this certificate and appends it
// after any existing ones (-1); the built extension is freed here whether or not adding it
// succeeded.
bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

}  // namespace

std::optional<SelfSignedCertificate> SelfSignedCertificate::make(
    const std::filesystem::path& folder) {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
    if (!key || !certificate) {
        return std::nullopt;
    }
    X509* cert = certificate.get();
    // Eight random bytes make the serial; clearing the top bit of the first keeps it at most 63
    // bits, so as a positive ASN.1 INTEGER it needs no extra leading zero byte.
    unsigned char serial[8] = {};
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    // Version numbers count from zero, so 2 marks an X.509 v3 certificate, which the extensions
    // below require.
    X509_set_version(cert, 2);
    // Valid from an hour ago, to allow for small clock differences, until a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, which makes the certificate self-issued; it is then signed with its
    // own key.
    X509_set_issuer_name(cert, name);
    // Usable as its own trust anchor, so that a test can also trust it explicitly.
    if (!addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        return std::nullopt;
    }

    SelfSignedCertificate made{folder / "standin-certificate.pem", folder / "standin-key.pem"};
    // While both files are created the umask removes all group and other permissions, so the key
    // file is owner-only; the old mask comes back at once for the rest of the process.
    const mode_t previous = ::umask(077);
    std::unique_ptr<std::FILE, FileCloser> keyFile(std::fopen(made.privateKey.c_str(), "wb"));
    std::unique_ptr<std::FILE, FileCloser> certificateFile(
        std::fopen(made.certificate.c_str(), "wb"));
    ::umask(previous);
    if (!keyFile || !certificateFile ||
        PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_X509(certificateFile.get(), cert) != 1) {
        return std::nullopt;
    }
    return made;
}

}  // namespace orvane::test
