#pragma once
// A file read or write that moved fewer bytes than asked while the cipher
// wrote a file. Every other error of the digests and the cipher is a plain
// std::runtime_error with a fixed text.

#include <stdexcept>
#include <string>

namespace korvax {

class CryptoReadWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvax
