#pragma once
// Copy, move, delete and rename of lists of files, as the shell's file
// operation offers them. A list is a sequence of names, each closed by a
// zero byte, with one more zero byte after the last name.

#include <cstddef>
#include <string>
#include <vector>

namespace backup {

enum : int { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
enum : unsigned { FOF_SILENT = 0x0004, FOF_NOCONFIRMATION = 0x0010, FOF_FILESONLY = 0x0080 };
enum : int { SH_SRC_FILE = 0, SH_DEST_FILE = 1 };

class CShellFileOp {
public:
    CShellFileOp() = default;
    // Fills the record and runs the operation at once.
    CShellFileOp(void* owner, int operation, const std::string& source, const std::string& destination,
                 unsigned flags, const std::string& title);

    void AddFile(int list, const std::string& name);
    void Reserve(int list, size_t size);
    void ClearList(int list);
    void SetTitle(const std::string& title) { title_ = title; }
    void SetOwner(void* owner) { owner_ = owner; }
    void* GetOwner() const { return owner_; }
    int GetOperation() const { return operation_; }
    const std::string& GetTitle() const { return title_; }
    void SetFlags(unsigned flags) { flags_ = flags; }
    unsigned GetFlags() const { return flags_; }
    bool AnyOperationsAborted() const { return aborted_; }

    // 0 on success, else the system's error number of the first failure.
    int Copy() { return Run(FO_COPY); }
    int Move() { return Run(FO_MOVE); }
    int Delete() { return Run(FO_DELETE); }
    int Rename() { return Run(FO_RENAME); }

    // The list's buffer as the operation gets it.
    const std::vector<char>& Buffer(int list) const { return list == SH_SRC_FILE ? source_.buffer : destination_.buffer; }

private:
    struct List {
        std::vector<char> buffer;
        size_t used = 0;
    };
    List& Of(int list) { return list == SH_SRC_FILE ? source_ : destination_; }
    static std::vector<std::string> Names(const List& list);
    int Run(int operation);

    void* owner_ = nullptr;
    int operation_ = 0;
    unsigned flags_ = 0;
    bool aborted_ = false;
    std::string title_;
    List source_;
    List destination_;
};

} // namespace backup
