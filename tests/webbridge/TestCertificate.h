#pragma once

#include <cstdio>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

namespace orvane::test {

// Writes a fresh key and a self-signed certificate for 127.0.0.1, which nothing trusts. Answers
// the base64 SHA-256 of the key's SubjectPublicKeyInfo (the form the web engine's
// --ignore-certificate-errors-spki-list takes), or empty text when writing failed.
inline std::string writeSelfSignedCertificate(const std::string& certificateFile,
                                              const std::string& keyFile) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    // The certificate is valid from now for 3600 seconds, one hour.
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer is the subject's own name, which makes the certificate self-signed.
    X509_set_issuer_name(certificate, name);
    bool written = X509_sign(certificate, key, EVP_sha256()) > 0;
    if (FILE* file = std::fopen(keyFile.c_str(), "w")) {
        // The write comes before `&& written`, so the file is still written after an earlier
        // failure; that failure stays recorded.
        written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) && written;
        std::fclose(file);
    } else {
        written = false;
    }
    if (FILE* file = std::fopen(certificateFile.c_str(), "w")) {
        written = PEM_write_X509(file, certificate) && written;
        std::fclose(file);
    } else {
        written = false;
    }
    std::string pin;
    unsigned char* der = nullptr;
    // This is the DER SubjectPublicKeyInfo that the pin hashes; OpenSSL allocates `der`, which is
    // freed below.
    const int length = i2d_PUBKEY(key, &der);
    if (written && length > 0) {
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(der, static_cast<size_t>(length), digest);
        // A 32-byte digest becomes 44 base64 characters plus a NUL, which fits in 64.
        unsigned char encoded[64];
        const int size = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
        pin.assign(reinterpret_cast<const char*>(encoded), static_cast<size_t>(size));
    }
    OPENSSL_free(der);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return pin;
}

}  // namespace orvane::test
