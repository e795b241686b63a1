#pragma once
// The fields of the company's asset table "anlagen.dbd" (one record per
// fixed asset, directly below the root) and reading them.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::bookings {

namespace assetfield {
inline constexpr int Datum = 0, Titel = 1, Jahre = 2, Betrag = 3, Anlagekonto = 4, Konto = 5,
                     Anlagekontenname = 6, Kontenname = 7, Linear = 8, Beweglich = 9, Brutto = 10, Steuern = 11,
                     Aktion = 12, DatumAktion = 13, KontennameAktion = 14, KontonummerAktion = 15,
                     BetragAktion = 16, BruttoAktion = 17, SteuernAktion = 18, Erinnerungswert = 19,
                     Aktionsname = 20, Restbuchwert = 21, AfaKumuliert = 22, BetragNetto = 23;
}

// The disposal actions of an asset (field Aktion); -1 or 0 none.
enum class AssetAction { None = -1, Sale = 1, Withdrawal = 2, Scrapping = 3 };
// "Verkauf", "Privatentnahme", "Außerplanmäßige Verschrottung", else "".
const char* ActionName(int action);

// A field of an asset: dates in display form (day.month.year), every other
// field in stored form; "" when the engine has none.
std::string AssetText(int32_t id, int field);
// The ids of the asset records in the order the engine lists them.
std::vector<int32_t> AssetIds();

// A new asset record below the root; never the id 0, which would not mark
// its bookings as automatic. -1 when the engine refuses.
int32_t AddAssetRecord();

// "%.2f" of an amount rounded to cents; never "-0.00".
std::string AmountText(double value);

// Net from gross at a percentage, rounded to cents as the register and the
// bookings do.
double NetAmount(double amount, bool gross, double percent);

} // namespace zelvaro::bookings
