#pragma once
// Exceptions of the engine's base library. They carry nothing but the source
// unit and line of the check that raised them: the load, save and action
// routines catch every one of them and report the whole operation as failed.

#include <exception>
#include <string>

namespace korvax {

class TBaseException : public std::exception {
public:
    TBaseException(const char* typeName, const char* sourceFile, int line);

    // The source file name without folder and extension ("mem_file").
    const std::string& unit() const { return unit_; }
    int line() const { return line_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string unit_;
    int line_;
    std::string text_;
};

// A file stream moved fewer bytes than asked.
class TReadWriteException : public TBaseException {
public:
    TReadWriteException(const char* sourceFile, int line)
        : TBaseException("TReadWriteException", sourceFile, line) {}
};

// A memory stream was used closed, with a negative count, past its end, or
// could not grow.
class TMemFileReadWriteException : public TBaseException {
public:
    TMemFileReadWriteException(const char* sourceFile, int line)
        : TBaseException("TMemFileReadWriteException", sourceFile, line) {}
};

// A container was indexed outside its slots.
class ArrayIndexOutOfBounds : public TBaseException {
public:
    ArrayIndexOutOfBounds(const char* sourceFile, int line)
        : TBaseException("ArrayIndexOutOfBounds", sourceFile, line) {}
};

// A list walk met a missing node.
class BadIterator : public TBaseException {
public:
    BadIterator(const char* sourceFile, int line) : TBaseException("BadIterator", sourceFile, line) {}
};

} // namespace korvax

// Raises one of the exceptions above with the unit and line of the raising check.
#define KORVAX_THROW(ExceptionType) throw ExceptionType(__FILE__, __LINE__)
