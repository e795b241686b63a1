/*
 * Passes each operation on the whole set to the six lists one by one. Nothing written here
 * separates the blocks, so Load must visit the lists in the order Save writes them, and the file
 * version alone tells it which blocks to expect.
 */
#include "korvax/settings/settings_lists.h"

namespace korvax {

TBaseConfigClass* TSettingsLists::GetConfigContainer(int32_t optionKind)
{
    switch (optionKind) {
    case 5: return &Clipboard;
    case 6: return &FieldConfig;
    case 7: return &FileExport;
    case 8: return &Email;
    case 10: return &Replace;
    case 12: return &Calc;
    default: return nullptr;
    }
}

bool TSettingsLists::Load(TBaseFile& stream, int32_t fileVersion)
{
    struct Block {
        TBaseConfigClass* list;
        int32_t fromVersion;
    };
    // Each row pairs a list with the first file version that holds its block: version 9 reads the
    // first four lists, version 13 the first five.
    const Block blocks[] = {{&Clipboard, 6}, {&FieldConfig, 7}, {&FileExport, 8},
                            {&Email, 9},     {&Replace, 10},    {&Calc, 14}};
    for (const Block& block : blocks) {
        // Lists loaded before a refusal keep what they read; nothing here rolls them back.
        if (fileVersion >= block.fromVersion && !block.list->Load(stream))
            return false;
    }
    return true;
}

void TSettingsLists::Save(TBaseFile& stream)
{
    Clipboard.Save(stream);
    FieldConfig.Save(stream);
    FileExport.Save(stream);
    Email.Save(stream);
    Replace.Save(stream);
    Calc.Save(stream);
}

void TSettingsLists::Clear()
{
    Clipboard.Clear();
    FieldConfig.Clear();
    FileExport.Clear();
    Email.Clear();
    Replace.Clear();
    Calc.Clear();
}

void TSettingsLists::CopyFrom(const TSettingsLists& other)
{
    Clipboard.CopyFrom(other.Clipboard);
    FieldConfig.CopyFrom(other.FieldConfig);
    FileExport.CopyFrom(other.FileExport);
    Email.CopyFrom(other.Email);
    Replace.CopyFrom(other.Replace);
    Calc.CopyFrom(other.Calc);
}

} // namespace korvax
