// OpenSSL's digests (MD5 unless another is named), the independent reference that the program's
// digests are checked against.
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <string>

#include "HexText.h"

// Feed the pieces in order, then call text() once: finalising ends the digest, so another message
// needs a new object.
class TReferenceDigest {
public:
    explicit TReferenceDigest(const EVP_MD* algorithm = EVP_md5())
        : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        EVP_DigestInit_ex(context_.get(), algorithm, nullptr);
    }

    void feed(const void* data, std::size_t size) { EVP_DigestUpdate(context_.get(), data, size); }
    std::string text() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        // OpenSSL sets size to the algorithm's digest length: 16 bytes for MD5, which become 32
        // hex digits.
        EVP_DigestFinal_ex(context_.get(), digest, &size);
        return ToHex(digest, size);
    }

private:
    // The deleter is a plain function pointer, so the constructor must pass EVP_MD_CTX_free along
    // with the context.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};

inline std::string ReferenceDigestOf(const void* data, std::size_t size,
                                     const EVP_MD* algorithm = EVP_md5()) {
    TReferenceDigest reference(algorithm);
    reference.feed(data, size);
    return reference.text();
}

// The length comes from size(), so zero bytes inside the string are digested too.
inline std::string ReferenceDigestOf(const std::string& bytes) {
    return ReferenceDigestOf(bytes.data(), bytes.size());
}
