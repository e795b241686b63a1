/*
 * Names the numbers by which commands are told apart, as plain integer constants that can serve as
 * case labels and that several sources can include without duplicate definitions.
 */
#pragma once
// The forms name the master-data commands by these ids too.

namespace zelvaro {

// Command ids (the resource ids the menu, tool bar and accelerators send).
namespace cmd {
inline constexpr int NeueFirma = 57600;
inline constexpr int FirmaOeffnen = 57601;
inline constexpr int Speichern = 57603;
inline constexpr int Drucken = 57607;
inline constexpr int Info = 57664;
inline constexpr int Beenden = 57665;
inline constexpr int Symbolleiste = 59392;
inline constexpr int Statusleiste = 59393;
// From here on the ids lie between 32771 and 32861 and do not follow numeric order, so compare a
// new one with the whole list. Two constants of equal value would compile here, but a switch with
// a case for both would not.
inline constexpr int FirmaLoeschen = 32802;
inline constexpr int Kontoauszuege = 32852;
inline constexpr int ImportBuchungen = 32781;
inline constexpr int ImportDatev = 32860;
// Journal, Stapel and both are three separate ids, so a handler learns the choice from the id
// alone; the ExportBuchungen ids below are split the same way.
inline constexpr int DatevExportJournal = 32857;
inline constexpr int DatevExportStapel = 32858;
inline constexpr int DatevExportBeide = 32859;
inline constexpr int DatenBetriebspruefung = 32855;
inline constexpr int ExportBuchungenJournal = 32833;
inline constexpr int ExportBuchungenStapel = 32834;
inline constexpr int ExportBuchungenStapelUndJournal = 32835;
inline constexpr int PasswortKompression = 32784;
inline constexpr int Backup = 32785;
inline constexpr int Expertenmodus = 32808;
inline constexpr int Buchen = 32775;
inline constexpr int Stapelbuchen = 32776;
inline constexpr int StapelAusbuchen = 32777;
inline constexpr int StapelLoeschen = 32778;
inline constexpr int BuchungSuchen = 32810;
inline constexpr int Belegnummern = 32771;
inline constexpr int Buchungstexte = 32774;
inline constexpr int Konten = 32773;
inline constexpr int Steuersaetze = 32772;
inline constexpr int Anlagen = 32861;
inline constexpr int Einstellungen = 32786;
inline constexpr int Datenaustausch = 32804;
inline constexpr int DatenVomSteuerberater = 32806;
inline constexpr int DatenAnSteuerberater = 32807;
inline constexpr int ListenansichtKonfigurieren = 32811;
inline constexpr int NeueVersion = 32853;
inline constexpr int Hilfe = 32854;
inline constexpr int BuchungAusgeben = 32787;
inline constexpr int BuchungenLeeren = 32795;
inline constexpr int KontenSortierung = 32797;
inline constexpr int BuchungenSortierung = 32798;
inline constexpr int DruckExperte = 32809;
} // namespace cmd

} // namespace zelvaro
