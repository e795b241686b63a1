#pragma once
// Outside implementations the tests hold our cipher against: OpenSSL for
// 16-byte blocks (AES) and libmcrypt for Rijndael with 24- and 32-byte blocks.

#include <mcrypt.h>
#include <openssl/evp.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvax::test {

// algorithm "rijndael-128", "rijndael-192" or "rijndael-256"; mode "ecb",
// "cbc" or "ncfb" (CFB over whole blocks).
inline std::vector<uint8_t> McryptRun(const std::string& algorithm, const std::string& mode, std::vector<uint8_t> key,
                                      std::vector<uint8_t> iv, std::vector<uint8_t> data, bool encrypt)
{
    MCRYPT td = mcrypt_module_open(const_cast<char*>(algorithm.c_str()), nullptr, const_cast<char*>(mode.c_str()), nullptr);
    if (td == MCRYPT_FAILED) throw std::runtime_error("mcrypt cannot open " + algorithm + " " + mode);
    if (mcrypt_generic_init(td, key.data(), int(key.size()), iv.empty() ? nullptr : iv.data()) < 0) {
        mcrypt_module_close(td);
        throw std::runtime_error("mcrypt cannot take the key");
    }
    const int result = encrypt ? mcrypt_generic(td, data.data(), int(data.size())) : mdecrypt_generic(td, data.data(), int(data.size()));
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    if (result != 0) throw std::runtime_error("mcrypt failed");
    return data;
}

// AES with the key length taken from key.size(); mode "ecb", "cbc" or "cfb"
// (CFB over whole blocks, OpenSSL's cfb128).
inline std::vector<uint8_t> OpenSslAes(const std::string& mode, const std::vector<uint8_t>& key,
                                       const std::vector<uint8_t>& iv, const std::vector<uint8_t>& data, bool encrypt)
{
    const std::string name = "aes-" + std::to_string(key.size() * 8) + "-" + (mode == "cfb" ? "cfb" : mode);
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
    if (!cipher) throw std::runtime_error("OpenSSL has no " + name);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> out(data.size() + 32);
    int written = 0, tail = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, out.data(), &written, data.data(), int(data.size()));
    EVP_CipherFinal_ex(ctx, out.data() + written, &tail);
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    out.resize(size_t(written + tail));
    return out;
}

} // namespace korvax::test
