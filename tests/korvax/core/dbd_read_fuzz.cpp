// Any bytes as a .dbd file: they are refused, or they give a database that
// is written and read back. Encrypted inputs are tried with the password
// "fuzzpass"; the prompt (the headless UI) always cancels.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korvax/base/mem_file.h"
#include "korvax/core/database_file.h"
#include "korvax/core/db_manager.h"

using namespace korvax;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDBManager db(0);
    db.SetPassword("fuzzpass");
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    if (ReadDatabaseImage(db, std::string(image)) != DecodeResult::Ok)
        return 0;
    // What was read is written, and what is written reads back.
    TMemFile written(4096);
    if (!WriteDatabaseImage(db, written))
        std::abort();
    TDBManager again(0);
    again.SetPassword("fuzzpass");
    if (ReadDatabaseImage(again, std::string(written.Data(), size_t(written.Length()))) != DecodeResult::Ok)
        std::abort();
    if (again.FieldCount() != db.FieldCount() || again.EntryCount() != db.EntryCount())
        std::abort();
    return 0;
}
