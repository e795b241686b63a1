#pragma once
// The six lists of named settings that every database holds, in the order in
// which its file stores them, with the lookup by option kind.

#include <cstdint>

#include "korvax/settings/config_container.h"

namespace korvax {

struct TSettingsLists {
    TClipBoardContainer Clipboard;
    TDBFieldConfigContainer FieldConfig;
    TFileExpContainer FileExport;
    TEmailContainer Email;
    TReplaceContainer Replace;
    TCalcContainer Calc;

    // The list of option kind 5, 6, 7, 8, 10 or 12; null for any other.
    TBaseConfigClass* GetConfigContainer(int32_t optionKind);

    // Reads the blocks a database file of `fileVersion` holds (clipboard from
    // 6, data-field configuration 7, file export 8, e-mail 9, replace 10,
    // calculation 14); the others stay as they are. False when a block is
    // refused; a short stream raises the stream's exception.
    bool Load(TBaseFile& stream, int32_t fileVersion);
    // Writes all six blocks.
    void Save(TBaseFile& stream);
    // Drops the entries of all six.
    void Clear();
    // Every list takes the other's entries; owner filters stay.
    void CopyFrom(const TSettingsLists& other);
};

} // namespace korvax
