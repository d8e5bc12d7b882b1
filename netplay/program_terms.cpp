#include "netplay/program_terms.h"

#include <openssl/evp.h>

#include <memory>

#include "netplay/game_stream.h"

namespace netplay {

std::string program_terms(std::string_view version, const std::filesystem::path& data_folder,
                          const std::vector<std::string>& data_names) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    for (const auto& name : data_names) {
        auto bytes = read_small_file(data_folder / name, 16 << 20).value_or(std::string());
        std::string head = name + " " + std::to_string(bytes.size()) + "\n";
        EVP_DigestUpdate(ctx.get(), head.data(), head.size());
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    std::string v(version);
    for (char& c : v)
        if (c <= ' ' || c >= 127 || c == '=') c = '_';
    return "program=" + v + " data=" + hex_text(std::string_view(reinterpret_cast<char*>(digest), 8));
}

}  // namespace netplay
