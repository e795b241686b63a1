/*
 * Picks counter accounts for statement lines by looking for keywords in their text. LoadRegeln
 * fills the rule and finance lists from one stored text and SaveRegeln writes them back; in
 * between, rules are added and removed by id and finance accounts are looked up by bank.
 * AssignCounterAccounts applies one bank's rules to a batch of lines, then lets booking texts
 * override the result. The lists live in the CKontoFinder object, and TheKontoFinder hands every
 * caller the same one.
 */
#include "zelvaro/bookings/statements/account_finder.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"
#include "zelvaro/base/tokenizer.h"

namespace zelvaro::statements {

namespace {

// Only spaces count as blank here; a tab is text.
bool IsBlankText(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Gives one part more than there are separators, empty ones included: "a;;b" is "a", "", "b", and
// an empty text is one empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t next = text.find(separator, pos);
        parts.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        if (next == std::string::npos) return parts;
        pos = next + 1;
    }
}

// Digits with an optional sign at the start; anything else reads as 0.
int ReadInt(const std::string& text)
{
    // Reading stops at the first character that is no digit, so "12ab" gives 12 and "-7" gives -7.
    size_t i = 0;
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) minus = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1'000'000'000) value = value * 10 + (text[i] - '0');
    return static_cast<int>(minus ? -value : value);
}

// The text must already be in upper case; only the keywords are converted here. They are not
// trimmed: in "MIETE; STROM" the second one matches only with a space before it.
bool ContainsKeyword(const std::string& upperText, const std::string& keywords)
{
    for (const std::string& keyword : Split(zlv::upper1252(keywords), ';'))
        if (!IsBlankText(keyword) && upperText.find(keyword) != std::string::npos) return true;
    return false;
}

// The id is left out because it is not stored and differs for each added rule.
bool SameStored(const CKontoFinderData& a, const CKontoFinderData& b)
{
    return a.m_Bank == b.m_Bank && a.m_Kontonummer == b.m_Kontonummer && a.m_Einnahme == b.m_Einnahme &&
           a.m_Flags == b.m_Flags && a.m_Stichworte == b.m_Stichworte;
}

} // namespace

// On false, out is left untouched.
bool CKontoFinder::FindKontoFinderRegel(const std::string& text, bool income, int bank, CKontoFinderData& out) const
{
    const std::string upper = zlv::upper1252(text);
    for (const CKontoFinderData& rule : rules_) {
        if ((rule.m_Flags & kRuleSameDirection) && (rule.m_Einnahme != 0) != income) continue;
        if (rule.m_Bank != bank) continue;
        if (ContainsKeyword(upper, rule.m_Stichworte)) {
            out = rule;
            return true;
        }
    }
    return false;
}

void CKontoFinder::AddKontoFinderRegel(const CKontoFinderData& rule)
{
    rules_.push_back(rule);
    // The counter is not reset by LoadRegeln, so a record kept from before a reload cannot remove
    // a newly loaded rule by its old id.
    rules_.back().m_Id = nextId_++;
}

void CKontoFinder::RemoveKontoFinderRegel(const CKontoFinderData& rule)
{
    if (rule.m_Id == -1) return;
    const auto it = std::find_if(rules_.begin(), rules_.end(),
                                 [&](const CKontoFinderData& r) { return r.m_Id == rule.m_Id; });
    if (it != rules_.end()) rules_.erase(it);
}

void CKontoFinder::LoadRegeln(const std::string& stored)
{
    rules_.clear();
    finance_.clear();
    // Split first: the first line is the finance list even when it is
    // empty, so the first rule never takes its place.
    std::vector<std::string> lines = Split(stored, '\n');
    for (std::string& line : lines) {
        TrimWhiteSpace(line);
    }
    // An empty stored text leaves both lists empty.
    if (lines.size() == 1 && lines[0].empty()) return;

    std::string first = lines[0];
    std::string collapsed;
    // Runs of ";" shrink to one and a leading one goes: ";1;;1200;" becomes "1;1200;". Its split
    // ends in an empty part, which is dropped, leaving the pair "1", "1200".
    for (char c : first)
        if (c != ';' || collapsed.empty() || collapsed.back() != ';') collapsed += c;
    if (!collapsed.empty() && collapsed.front() == ';') collapsed.erase(0, 1);
    if (!collapsed.empty()) {
        std::vector<std::string> parts = Split(collapsed, ';');
        if (!parts.empty() && TrimBlanks(parts.back()).empty()) parts.pop_back();
        for (const std::string& part : parts) finance_.push_back(TrimBlanks(part));
    }

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> parts = Split(lines[i], '|');
        // This also passes over the empty line after the final line feed that SaveRegeln writes.
        if (parts.size() < 5) continue;
        CKontoFinderData rule;
        rule.m_Bank = ReadInt(TrimBlanks(parts[0]));
        rule.m_Kontonummer = ReadInt(TrimBlanks(parts[1]));
        rule.m_Einnahme = ReadInt(TrimBlanks(parts[2])) != 0 ? 1 : 0;
        rule.m_Flags = ReadInt(TrimBlanks(parts[3]));
        rule.m_Stichworte = TrimBlanks(parts[4]);
        // Only an exact repeat goes; a rule that merely shares a keyword
        // with an earlier one is the user's and stays.
        if (std::any_of(rules_.begin(), rules_.end(), [&](const CKontoFinderData& r) { return SameStored(r, rule); }))
            continue;
        AddKontoFinderRegel(rule);
    }
}

std::string CKontoFinder::SaveRegeln()
{
    std::string text;
    for (size_t i = 0; i + 1 < finance_.size(); i += 2) text += finance_[i] + ";" + finance_[i + 1] + ";";
    // Written even without any pair, since LoadRegeln takes the first line as the finance list.
    // One pair and one rule give "1;1200;", then "1|4210|0|4|MIETE".
    text += "\n";
    for (CKontoFinderData& rule : rules_) {
        std::erase_if(rule.m_Stichworte, [](char c) { return c == '\n' || c == '|'; });
        // Four ints of at most 11 characters, four bars and the closing zero need 49 bytes.
        char head[64];
        std::snprintf(head, sizeof head, "%d|%d|%d|%d|", rule.m_Bank, rule.m_Kontonummer, rule.m_Einnahme,
                      rule.m_Flags);
        text += head + rule.m_Stichworte + "\n";
    }
    return text;
}

int CKontoFinder::FinanzkontoFuerBank(int bank) const
{
    // The first pair for the bank counts. Testing i + 1 keeps a lone last entry from being read as
    // a pair.
    for (size_t i = 0; i + 1 < finance_.size(); i += 2)
        if (ReadInt(finance_[i]) == bank) return ReadInt(finance_[i + 1]);
    return 0;
}

void CKontoFinder::SetFinanzkontoFuerBank(int bank, int number)
{
    for (size_t i = 0; i + 1 < finance_.size(); i += 2)
        if (ReadInt(finance_[i]) == bank) {
            // Any number is taken here, 0 included; the pair then stays, and the lookup returns 0
            // as if there were none.
            finance_[i + 1] = std::to_string(number);
            return;
        }
    if (number >= 1) {
        // A lone entry at the end has no partner and is not kept.
        if (finance_.size() % 2) finance_.pop_back();
        finance_.push_back(std::to_string(bank));
        finance_.push_back(std::to_string(number));
    }
}

CKontoFinder& TheKontoFinder()
{
    static CKontoFinder finder;
    return finder;
}

void AssignCounterAccounts(std::vector<CBuchDaten1>& lines, int bank, const CKontoFinder& finder,
                           const std::vector<BookingTextTemplate>& templates)
{
    // Keywords and names are upper-cased once for all lines; the matching
    // is that of FindKontoFinderRegel.
    struct PreparedRule {
        // Points into the finder's own list, which must not change while the lines are worked
        // through.
        const CKontoFinderData* rule;
        std::vector<std::string> keywords;
    };
    std::vector<PreparedRule> rules;
    for (const CKontoFinderData& rule : finder.Regeln()) {
        if (rule.m_Bank != bank) continue;
        PreparedRule prepared{&rule, {}};
        for (std::string& keyword : Split(zlv::upper1252(rule.m_Stichworte), ';'))
            if (!IsBlankText(keyword)) prepared.keywords.push_back(std::move(keyword));
        rules.push_back(std::move(prepared));
    }
    std::vector<std::string> names;
    // Runs parallel to templates: names[i] belongs to templates[i], so no entry may be skipped
    // here.
    for (const BookingTextTemplate& t : templates) names.push_back(zlv::upper1252(t.name));

    for (CBuchDaten1& line : lines) {
        const std::string upper = zlv::upper1252(line.m_Buchungstext);
        for (const PreparedRule& p : rules) {
            if ((p.rule->m_Flags & kRuleSameDirection) && (p.rule->m_Einnahme != 0) != line.m_Einnahme) continue;
            // A rule without usable keywords is passed over too, since none_of is true for an
            // empty list.
            if (std::none_of(p.keywords.begin(), p.keywords.end(),
                             [&](const std::string& k) { return upper.find(k) != std::string::npos; }))
                continue;
            line.m_Kontonummer = std::to_string(p.rule->m_Kontonummer);
            break;
        }
        // No break here, so later matches overwrite earlier ones. For the expense "Miete Mai", a
        // rule may set 4210; a booking text "Miete" with soll "4200" then replaces it and sets the
        // label. A line nothing matches keeps its account.
        for (size_t i = 0; i < templates.size(); ++i) {
            const BookingTextTemplate& t = templates[i];
            const std::string& number = line.m_Einnahme ? t.haben : t.soll;
            if (ReadInt(TrimBlanks(number)) <= 0 || IsBlankText(t.name)) continue;
            if (upper.find(names[i]) == std::string::npos) continue;
            line.m_Kontonummer = number;
            line.m_BuchungstextLabel = t.name;
        }
    }
}

} // namespace zelvaro::statements
