/*
 * Answers the version query and hashes bytes through OpenSSL's EVP calls, while the assertions at
 * the end make a signature that drifts from the looked-up types fail the build.
 */
#include "network/network_module.h"

#include <openssl/evp.h>

#include <memory>
#include <type_traits>

const char* hideout_network_version() { return HIDEOUT_VERSION; }

// `digest` needs room for 32 bytes, since the final step writes the whole hash without being told
// the buffer's size.
void hideout_sha256(const unsigned char* bytes, size_t size, unsigned char* digest) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx.get(), bytes, size);
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
}

// The module's entry points are of the types the program looks them up as.
static_assert(std::is_same_v<decltype(&hideout_relay_connect), netplay::RelayConnectFunction*>);
static_assert(std::is_same_v<decltype(&hideout_sha256), netplay::Sha256Function*>);
static_assert(std::is_same_v<decltype(&hideout_network_version), netplay::NetworkVersionFunction*>);
