#include "zelvaro/data/einstellungen.h"

#include <cstdlib>

#include "zelvaro/data/korvax_api.h"

namespace zlv {

double ReadNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        plain += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            plain += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    return std::strtod(plain.c_str(), nullptr);
}

long ReadInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return std::strtol(text.c_str() + i, nullptr, 10);
}

bool ReadsAsOne(const std::string& text) { return ReadNumber(text) == 1.0; }

} // namespace zlv

CEinstellungen::CEinstellungen()
{
    texts_[KONTONUMMERN_IM_BUCHUNGSDIALOG] = "1";
    texts_[BUCHUNGSTEXTE_ERFORDERLICH] = "1";
    texts_[FLAGS] = "65";
    texts_[NUTZEBUCHUNGSNUMMERN] = "1";
    texts_[DATEV_BERATERNUMMER] = "1";
    texts_[36] = "Berater";
    texts_[37] = "1";
    texts_[38] = "XY";
    texts_[39] = "1";
    texts_[40] = "1";
    texts_[KONTENVERSION] = "0";
    texts_[BELEGNUMMERN_ERFORDERLICH] = "0";
}

int CEinstellungen::GetWirtschaftsjahr() const { return static_cast<int>(zlv::ReadInteger(texts_[WIRTSCHAFTSJAHR])); }

int CEinstellungen::GetKontenversion() const { return static_cast<int>(zlv::ReadInteger(texts_[KONTENVERSION])); }

void CEinstellungen::Read(KORVAX_DB table)
{
    const int32_t id = theKorvaxApi.Seek(table, -3, nullptr);
    for (int i = 0; i < kFieldCount; ++i) {
        const char* value = id >= 0 ? theKorvaxApi.GetData(table, i, id, 1, 0) : nullptr;
        texts_[static_cast<size_t>(i)] = value ? value : "";
    }
}

void CEinstellungen::Write(KORVAX_DB table) const
{
    const int32_t id = theKorvaxApi.Seek(table, -3, nullptr);
    if (id < 0) return;
    for (int i = 1; i < kFieldCount; ++i)
        theKorvaxApi.SetData(table, i, texts_[static_cast<size_t>(i)].c_str(), id, 0, nullptr, nullptr);
}

bool CEinstellungen::IsUeberschussrechnung() const { return zlv::ReadsAsOne(texts_[UEBERSCHUSSRECHNUNG]); }
bool CEinstellungen::UseKontonummern() const { return zlv::ReadsAsOne(texts_[KONTONUMMERN_IM_BUCHUNGSDIALOG]); }
bool CEinstellungen::BuchungstexteErforderlich() const { return zlv::ReadsAsOne(texts_[BUCHUNGSTEXTE_ERFORDERLICH]); }
bool CEinstellungen::UseBuchungsnummern() const { return zlv::ReadsAsOne(texts_[NUTZEBUCHUNGSNUMMERN]); }
bool CEinstellungen::BelegnummernErforderlich() const { return zlv::ReadsAsOne(texts_[BELEGNUMMERN_ERFORDERLICH]); }
