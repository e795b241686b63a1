// The rows of "EA.dbd" that the print set-ups "DruckEA", "DruckEA2" and
// "DruckEA3" print: headings, lines, account subtotals, group totals, the
// result and the list of the other accounts, each an ordinary record whose
// row-format field (4) says how it prints.

#include "platform/cp1252_literal.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

namespace {

struct Labels {
    const char *income, *expense, *incomeTotal, *expenseTotal, *result;
};

Labels LabelsOf(int type)
{
    if (IsBwa(type)) return {"Leistungen", "Kosten", "Gesamtleistung", "Gesamtkosten", "Betriebsergebnis"};
    if (IsEuer(type))
        return {"Betriebseinnahmen", "Betriebsausgaben", "Summe Betriebseinnahmen", "Summe Betriebsausgaben",
                "Betriebsergebnis"};
    return {"Einnahmen", "Ausgaben", "Summe Einnahmen", "Summe Ausgaben", "Überschuss"_cp1252};
}

// One record at the root with the given fields; a field left null is not written.
struct Row {
    // Only borrowed: the text must live until Add returns, which is why callers keep the number in
    // a named string instead of passing a temporary.
    const char* f0 = "";
    std::string f1, f2, f3;
    const char* f4 = nullptr;
    std::string f5;
    bool withDate = false;
};

void Add(const Row& row)
{
    KORVAX_DB ea = theGlobal.m_dbEA;
    const int32_t id = theKorvaxApi.AddRecord(ea, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    if (id < 0) return;
    theKorvaxApi.SetData(ea, 0, row.f0, id, 0, nullptr, nullptr);
    theKorvaxApi.SetData(ea, 1, row.f1.c_str(), id, 0, nullptr, nullptr);
    theKorvaxApi.SetData(ea, 2, row.f2.c_str(), id, 0, nullptr, nullptr);
    theKorvaxApi.SetData(ea, 3, row.f3.c_str(), id, 0, nullptr, nullptr);
    if (row.f4) theKorvaxApi.SetData(ea, 4, row.f4, id, 0, nullptr, nullptr);
    if (row.withDate) theKorvaxApi.SetData(ea, 5, row.f5.c_str(), id, 0, nullptr, nullptr);
}

void Blank() { Add(Row{}); }

// real is false when the group has no lines of its own; the heading then shows a zero itself in
// the amount column.
void Heading(const char* label, bool real)
{
    Row r;
    r.f1 = label;
    r.f3 = real ? "" : CentsDisplay(0);
    r.f4 = "1,1;";
    Add(r);
}

void GroupTotal(const Labels& labels, int group, Cents sum)
{
    Row r;
    r.f1 = group == 0 ? labels.incomeTotal : labels.expenseTotal;
    r.f3 = CentsDisplay(sum);
    r.f4 = group == 0 ? "0,1;1,1;2,1;3,1;" : "0,1;1,1;2,1;3,3;";
    Add(r);
}

} // namespace

void WriteEinnahmenAusgabenRows(int type, int32_t* count, int32_t** ids)
{
    const Labels labels = LabelsOf(type);
    // Taken before the placeholders go in, because a placeholder carries a group number too and
    // would make an empty group look real.
    bool realIncome = false, realExpense = false;
    for (const TEASorter& line : g_EAListe) {
        realIncome |= line.Gruppe == 0;
        realExpense |= line.Gruppe == 1;
    }
    for (int group : {0, 1}) {
        if (group == 0 ? realIncome : realExpense) continue;
        TEASorter placeholder;
        placeholder.Gruppe = group;
        placeholder.Nummer = -1;
        // A group without lines gets one with Nummer -1, so that the loop below still meets both
        // groups and prints both headings, both totals and the result.
        AddAuswertungsZeile(placeholder, true);
    }

    const bool wide = IsEuer(type) || IsBwa(type);
    for (int i = 0; i < (wide ? 4 : 1); ++i) Blank();
    Heading(labels.income, realIncome);

    std::string previousName;
    bool haveRun = false;
    int32_t runNummer = 0;
    int runLines = 0;
    Cents runSum = 0;
    std::string runName;
    // The income heading is already written, and a change of group writes the expense heading, so
    // g_EAListe has to hold group 0 before group 1.
    int group = g_EAListe.empty() ? 0 : g_EAListe.front().Gruppe;
    Cents groupSum = 0, total = 0;
    bool groupChanged = false;
    const char* subtotalFormat = type >= 15 && type <= 17 ? "4,4;" : "3,4;";
    std::vector<std::string> numbers;
    for (const TEASorter& line : g_EAListe) {
        std::string name = line.Name;
        if (name != previousName) previousName = name;
        else name.clear();

        bool firstOfRun = false;
        // A run is a stretch of neighbouring lines with one Nummer. When the number changes, a
        // finished run of two or more lines gets a subtotal: 100,00 and 50,00 give "Summe" and the
        // name with 150,00, while a single line gets none. This check stands ahead of the group
        // change so that the subtotal is written before the group total.
        if (!haveRun || line.Nummer != runNummer) {
            if (haveRun && runLines >= 2) {
                Row r;
                r.f1 = "Summe " + runName;
                r.f3 = CentsDisplay(runSum);
                r.f4 = subtotalFormat;
                Add(r);
                Blank();
            }
            haveRun = true;
            runNummer = line.Nummer;
            runLines = 1;
            runSum = line.Betrag;
            runName = line.Name;
            firstOfRun = true;
        } else {
            ++runLines;
            runSum += line.Betrag;
        }

        // The old group must be closed before the current line is added to groupSum, since that
        // line already belongs to the new group.
        if (line.Gruppe != group) {
            Blank();
            GroupTotal(labels, group, groupSum);
            Blank();
            Heading(labels.expense, realExpense);
            total += groupSum;
            groupSum = 0;
            group = line.Gruppe;
            groupChanged = true;
        }
        groupSum += line.Betrag;

        // The number stands only on the first line of a run, and a placeholder prints none.
        const std::string number = line.Nummer == -1 || !firstOfRun ? "" : std::to_string(line.Nummer);
        Row r;
        r.f0 = number.c_str();
        r.f1 = name;
        r.f2 = line.Text;
        r.f3 = CentsDisplay(line.Betrag);
        r.f5 = line.Datum ? DateNumberText(line.Datum) : "";
        r.withDate = true;
        Add(r);
    }
    Blank();
    // The last group has no change after it to trigger its total, so it is closed here. total adds
    // the groups, so the result is a difference only if expense amounts are negative.
    GroupTotal(labels, group, groupSum);
    total += groupSum;
    Blank();
    if (groupChanged) {
        Row r;
        r.f1 = labels.result;
        r.f3 = CentsDisplay(total);
        r.f4 = "0,1;1,1;2,1;3,9;";
        Add(r);
    }

    // These accounts get their own sum, which is not part of the result above; BWA types leave
    // them out even if the list is filled.
    if (!IsBwa(type) && !g_SonstigeListe.empty()) {
        for (int i = 0; i < 3; ++i) Blank();
        Row head;
        head.f1 = "Kontennachweis sonstiger Konten";
        head.f4 = "1,1;";
        Add(head);
        if (IsEuer(type)) {
            Row columns;
            columns.f0 = "Nummer";
            columns.f1 = "Konto";
            columns.f4 = "0,1;1,1;";
            Add(columns);
        }
        Cents sum = 0;
        for (const TEASorter& line : g_SonstigeListe) {
            const std::string number = line.Nummer == -1 ? "" : std::to_string(line.Nummer);
            Row r;
            r.f0 = number.c_str();
            r.f1 = line.Name;
            r.f2 = line.Text;
            r.f3 = CentsDisplay(line.Betrag);
            Add(r);
            sum += line.Betrag;
        }
        Row r;
        r.f1 = "Gesamt";
        r.f3 = CentsDisplay(sum);
        r.f4 = "0,1;1,1;2,1;3,1;";
        Add(r);
    }

    int32_t n = 0;
    int32_t* list = nullptr;
    // Read back after the last Add, so headings and blank rows are in the list too. Nothing in
    // this function empties the table, so root records present before the call are counted as
    // well.
    if (theKorvaxApi.GetCategoryChildList(theGlobal.m_dbEA, -2, 0, 0, 1, 0, &n, &list, -1, nullptr, 0) != 1 ||
        n <= 0) {
        if (list) theKorvaxApi.GetCategoryDeleteChildList(list);
        n = 0;
        list = nullptr;
    }
    if (count) *count = n;
    // With ids given, the caller takes over the list and has to release it with
    // GetCategoryDeleteChildList; otherwise it is released here. After a failure or with no
    // records the caller gets 0 and null.
    if (ids) *ids = list;
    else if (list) theKorvaxApi.GetCategoryDeleteChildList(list);
}

} // namespace zelvaro::reports
