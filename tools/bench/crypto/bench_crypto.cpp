// Speed of the password frame and its parts on a 10 MB body, beside OpenSSL's
// AES-256-ECB on the same bytes. OpenSSL reads OPENSSL_ia32cap once at start,
// so its figures come from copies of this program started with AES-NI (and
// then also SSSE3) masked; the last one runs OpenSSL's table-based AES.
//
//   bench_crypto            all figures
//   bench_crypto --openssl  OpenSSL AES-256-ECB only, as the copies run it

#include "korvax/crypto/password_frame.h"
#include "korvax/crypto/rijndael.h"
#include "korvax/crypto/sha.h"
#include "tools/bench/bench_report.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// These are 10485760 bytes, a multiple of both 16 and 32, so both block sizes fill whole blocks
// with nothing left over.
constexpr size_t kBodyBytes = 10 * 1024 * 1024;
constexpr int kRuns = 5;

// The fixed seed gives the same bytes in every process, so the copies started for OpenSSL encrypt
// the same body as this one.
std::vector<uint8_t> Body()
{
    std::vector<uint8_t> body(kBodyBytes);
    std::mt19937 random(42);
    for (auto& b : body) b = uint8_t(random());
    return body;
}

// Best of kRuns, in MB/s (10^6 bytes per second).
double Measure(const std::function<void()>& run)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    // A best time of 0.01 s gives 10485760 / 0.01 / 1e6 = 1048.6 MB/s.
    return double(kBodyBytes) / best / 1e6;
}

double OpenSslAes256Ecb(const std::vector<uint8_t>& body)
{
    const uint8_t key[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    std::vector<uint8_t> out(body.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const double speed = Measure([&] {
        int written = 0;
        // The key setup is part of each timed run; initialising again lets one context serve all
        // runs.
        EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
        // Set after the init, which chooses the cipher. With padding off and only whole blocks,
        // EVP_EncryptUpdate writes the complete output and no final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, out.data(), &written, body.data(), int(body.size()));
    });
    EVP_CIPHER_CTX_free(ctx);
    return speed;
}

// Runs a copy of this program with OPENSSL_ia32cap set and reads its figure.
double OpenSslInCopy(const char* capabilityMask)
{
    // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 0;
    self[length] = '\0';

    std::vector<std::string> environment;
    // An inherited setting is dropped, so that a null mask really means an unmasked run and a
    // given mask is the only one the child sees. The 16 is the length of the name with its equals
    // sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "OPENSSL_ia32cap=", 16) != 0) environment.emplace_back(*e);
    if (capabilityMask) environment.push_back(std::string("OPENSSL_ia32cap=") + capabilityMask);
    // The pointers lead into the strings of environment, which must stay unchanged from here until
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char option[] = "--openssl";
    char* argv[] = {self, option, nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read loop below would never see the end of the
    // output. If the spawn failed no writer is left and the loop ends at once.
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(got));
    close(pipeFds[0]);
    if (spawned != 0) return 0;
    int status = 0;
    // Waiting comes after the pipe has been read to its end, so the child cannot block on a full
    // pipe while the parent waits. Empty output gives 0, which main treats as no figure.
    waitpid(child, &status, 0);
    return std::atof(output.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<uint8_t> body = Body();
    // A copy prints nothing but the bare number, because OpenSslInCopy turns its whole output into
    // the figure with atof.
    if (argc > 1 && std::strcmp(argv[1], "--openssl") == 0) {
        std::printf("%.1f\n", OpenSslAes256Ecb(body));
        return 0;
    }

    std::vector<uint8_t> out(body.size());
    const uint8_t key[32] = {'k', 'e', 'y'};

    korvax::CRijndael wide;
    // The same key length is used for both ciphers; only the block size differs, 32 bytes here and
    // 16 for the one below, which is the block size of AES.
    wide.MakeKey(key, 32, nullptr, 32, 32, korvax::IMethod::ECB, korvax::IMethod::ZEROES);
    const double rijndael256 = Measure([&] { wide.Encrypt(body.data(), out.data(), uint32_t(body.size())); });
    // The input is the plain body, not ciphertext, so the result means nothing; only the time is
    // used.
    const double rijndael256Decrypt = Measure([&] { wide.Decrypt(body.data(), out.data(), uint32_t(body.size())); });
    korvax::CRijndael aes;
    aes.MakeKey(key, 32, nullptr, 32, 16, korvax::IMethod::ECB, korvax::IMethod::ZEROES);
    const double ours16 = Measure([&] { aes.Encrypt(body.data(), out.data(), uint32_t(body.size())); });

    const double sha256 = Measure([&] {
        korvax::CSHA sha(korvax::CSHA::SHA256);
        uint8_t digest[32];
        sha.AddData(body.data(), int32_t(body.size()));
        sha.FinalDigest(digest);
    });

    uint8_t* frame = nullptr;
    int32_t total = 0, header = 0;
    const double encrypt = Measure([&] {
        // Each run hands back a new array that the caller owns, so the previous one is freed
        // first; on the first run it is null. The last frame stays for the decryption below.
        delete[] frame;
        korvax::EncryptWithPassword("kennwort", body.data(), int32_t(body.size()), frame, total, header);
    });
    bool opened = false;
    const double decrypt = Measure([&] {
        uint8_t* clear = nullptr;
        int32_t length = 0;
        // Keeps the result of the last run, which decides the note in the output and the exit
        // code.
        opened = korvax::DecryptWithPassword("kennwort", frame, total, clear, length);
        delete[] clear;
    });
    delete[] frame;

    const double hardware = OpenSslInCopy(nullptr);
    // The tilde switches the named capability bits off: bit 57 is AES-NI, and the next mask adds
    // bit 41 for SSSE3.
    const double noAesNi = OpenSslInCopy("~0x200000000000000");
    const double tables = OpenSslInCopy("~0x200020000000000");

    std::printf("10 MB body, best of %d runs, MB/s (10^6 bytes/s)\n", kRuns);
    std::printf("  EncryptWithPassword                         %8.1f\n", encrypt);
    std::printf("  DecryptWithPassword                         %8.1f%s\n", decrypt, opened ? "" : "  (frame did not open!)");
    std::printf("  CRijndael 32-byte block, 32-byte key, ECB   %8.1f  (decrypt %.1f)\n", rijndael256, rijndael256Decrypt);
    std::printf("  CRijndael 16-byte block, 32-byte key, ECB   %8.1f\n", ours16);
    std::printf("  CSHA SHA-256                                %8.1f\n", sha256);
    std::printf("  OpenSSL AES-256-ECB, AES-NI                 %8.1f\n", hardware);
    std::printf("  OpenSSL AES-256-ECB, AES-NI masked (vpaes)  %8.1f\n", noAesNi);
    std::printf("  OpenSSL AES-256-ECB, AES-NI+SSSE3 masked    %8.1f  (table-based)\n", tables);
    // A copy that could not be run gives 0, so the ratios are left out instead of dividing by it.
    if (noAesNi > 0 && tables > 0)
        std::printf("  ratio CRijndael 32/32 ECB : OpenSSL software  %.2f (vpaes)  %.2f (tables)\n",
                    rijndael256 / noAesNi, rijndael256 / tables);
    // What a user waits for is the whole frame (key from the password,
    // digest, cipher, framing), so its time is the ratio that counts.
    if (noAesNi > 0 && encrypt > 0 && decrypt > 0) {
        // Time is the inverse of speed, so the time ratio is OpenSSL's speed over the frame's: 500
        // against 250 MB/s gives 2.00. ReportRow gets seconds, here 10.48576 / 250 = 0.042.
        const double megabytes = double(kBodyBytes) / 1e6;
        std::printf("  time of the whole password frame : OpenSSL AES-256-ECB software (vpaes)  encrypt %.2f  "
                    "decrypt %.2f\n",
                    noAesNi / encrypt, noAesNi / decrypt);
        bench::ReportRow("password frame, encrypt", megabytes / encrypt, "OpenSSL AES-256 (vpaes)",
                         megabytes / noAesNi, "");
        bench::ReportRow("password frame, decrypt", megabytes / decrypt, "OpenSSL AES-256 (vpaes)",
                         megabytes / noAesNi, "");
    }
    return opened ? 0 : 1;
}
