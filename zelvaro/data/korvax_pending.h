/*
 * Declares twelve engine functions and defines none of them. The C linkage keeps their names
 * unmangled, so they link by exactly the names written here.
 */
#pragma once
// LOCAL ONLY until the engine header declares these.
extern "C" {
int32_t KORVAX_Import();
int32_t KORVAX_Export();
int32_t KORVAX_PrintTable(KORVAX_DB, const char*, const char*, void*, int32_t, const int32_t*, int32_t, int32_t);
int32_t KORVAX_PrintTableDeleteOption();
int32_t KORVAX_NumOptions();
const char* KORVAX_GetOptionName();
int32_t KORVAX_MoveOptions(KORVAX_DB, KORVAX_DB);
int32_t KORVAX_ConfigOptions();
int32_t KORVAX_ExecAction();
int32_t KORVAX_SetDefaultOption();
int32_t KORVAX_ExecSQL();
int32_t KORVAX_ImportDir();
}
