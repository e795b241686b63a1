#pragma once
// The file layer saves of a database go through (platform/file_layer.h) under
// the engine's names: tests put a double in place (InstallFileLayer, hooks.h)
// that fails or stops at any chosen step, to show that a failed save never
// leaves a half-written file under the database's name.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvax/base/base_file.h"

#include "korvax/base/native_path.h"
#include "korvax/core/hooks.h"
#include "platform/file_layer.h"

namespace korvax {

using TFileLayer = zlv::FileLayer;

// The operating system's files, by file-system names.
inline TFileLayer& SystemFileLayer() { return zlv::systemFileLayer(); }

// The layer in use, reached with engine paths (mapped by NativePath).
inline TFileLayer& CurrentFileLayer() { return EngineFileLayer(); }

// See zlv::replaceFileAtomically, zlv::copyFileAtomically and zlv::keepFileAside.
inline bool ReplaceFileAtomically(TFileLayer& layer, const std::string& target, const std::string& temporaryPath,
                                  std::string_view bytes)
{
    return zlv::replaceFileAtomically(layer, target, temporaryPath, bytes);
}
inline bool CopyFileAtomically(TFileLayer& layer, const std::string& source, const std::string& target,
                               const std::string& temporaryPath)
{
    return zlv::copyFileAtomically(layer, source, target, temporaryPath);
}
inline bool KeepFileAside(TFileLayer& layer, const std::string& source, const std::string& target,
                          const std::string& temporaryPath)
{
    return zlv::keepFileAside(layer, source, target, temporaryPath);
}

// A stream written straight to a file of the layer: the bytes go out in
// pieces as they come, so a large body is never held whole in memory, and
// the system puts the first pieces on the disk while later ones are made.
// Bytes written again behind what already went out (counts and sizes that
// are filled in last) are kept and written in their place by Finish. A
// stream that fits one piece goes out in one write. It cannot be read.
class TLayerFileStream : public TBaseFile {
public:
    static constexpr size_t kPiece = size_t(1) << 20;

    TLayerFileStream(TFileLayer& layer, int handle, size_t piece = kPiece);
    // Writes what is left and the bytes written again; false when a write
    // of the layer failed (then or earlier).
    bool Finish();

    int64_t Position() override { return position_; }
    int64_t SeekToBegin() override { return Seek(0); }
    int64_t SeekToEnd() override { return Seek(Length()); }
    bool Close() override { return true; }
    int64_t Seek(int64_t position) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Raises the stream's exception when a write of the layer failed.
    int64_t Write(const void* buffer, int64_t count) override;
    bool IsOpen() const override { return true; }
    bool SetLength(int64_t) override { return false; }
    int64_t Length() override { return sent_ + int64_t(pending_.size()); }
    bool Lock(int64_t, int64_t) override { return true; }
    bool Unlock(int64_t, int64_t) override { return true; }
    int64_t Remaining() override { return Length() - position_; }
    [[noreturn]] void FailRead() override;

private:
    bool Send();

    TFileLayer& layer_;
    int handle_;
    size_t piece_;
    std::vector<char> pending_;   // the bytes from sent_ on
    int64_t sent_ = 0;
    int64_t position_ = 0;
    std::vector<std::pair<int64_t, std::string>> late_;   // written again behind sent_
    bool failed_ = false;
};

} // namespace korvax
