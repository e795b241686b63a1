#pragma once
// Error texts of the query language. Every operation that can fail gives one
// of these (or a text owned by a built-in function); null means success. The
// texts are Windows-1252 bytes and are never freed by the caller.

#include "platform/cp1252_literal.h"

#include <cstddef>

namespace korvax::query {

struct QX_ErrDefs {
    // symbol table
    static constexpr const char* kAlreadyDefined = "Identifier ist bereits definiert";
    static constexpr const char* kBadFieldIndex = "illegaler Feldindex";
    static constexpr const char* kVariableNameExpected = "Variablen-Name erwartet";
    static constexpr const char* kOutOfMemory = "Speicherreservierung fehlgeschlagen";

    // scanner and parser
    static constexpr const char* kEmptyInput = "leerer Eingabestring";
    static constexpr const char* kIllegalCharacter = "illegales Zeichen";
    static constexpr const char* kUnknownIdentifier = "unbekannter Identifier";
    static constexpr const char* kNameTooLong = "Eingabe-Name zu lang";
    static constexpr const char* kStringTooLong = "Eingabe-String zu lang";
    static constexpr const char* kNumberTooLong = "Eingabe-Zahl zu lang";
    static constexpr const char* kMissingQuote = "fehlendes Anführungszeichen am Stringende"_cp1252;
    static constexpr const char* kSyntaxError = "Syntax Fehler";
    static constexpr const char* kSemicolonExpected = "';' erwartet";
    static constexpr const char* kColonExpected = "':' erwartet";
    static constexpr const char* kBraceExpected = "'}' erwartet";
    static constexpr const char* kParenExpected = "')' erwartet";
    static constexpr const char* kBracketOpenExpected = "'[' erwartet";
    static constexpr const char* kBracketCloseExpected = "']' erwartet";
    static constexpr const char* kThenExpected = "'then' erwartet";
    static constexpr const char* kDoExpected = "'do' erwartet";
    static constexpr const char* kUntilExpected = "'until' erwartet";
    static constexpr const char* kVarExpected = "'var' erwartet";
    static constexpr const char* kAssignExpected = "':=' Zuweisung";
    static constexpr const char* kIllegalAssignment = "illegale Zuweisung";
    static constexpr const char* kNumericArgumentExpected = "numerisches Argument erwartet";
    static constexpr const char* kIntegerRange = "Integer-Wertebereich überschritten"_cp1252;
    static constexpr const char* kParamListOpenExpected = "'(' als Anfang der Parameterliste erwartet";
    static constexpr const char* kParamExpected = "',' bzw. Parameter erwartet";
    static constexpr const char* kParamListCloseExpected = "')' als Ende der Parameterliste erwartet";
    // Deeply nested input would otherwise exhaust the stack.
    static constexpr const char* kNestedTooDeep = "Ausdruck zu tief verschachtelt";

    // evaluation
    static constexpr const char* kNoQuery = "keine gültige Abfrage definiert"_cp1252;
    static constexpr const char* kDivisionByZero = "Division durch 0";
    static constexpr const char* kFloatDomain = "Gleitkomma-Argument nicht im erlaubten Bereich";
    static constexpr const char* kFloatOverflow = "Gleitkomma-Wertebereich überschritten"_cp1252;
    static constexpr const char* kFloatUnderflow = "Gleitkomma-Wertebereich unterschritten";
    static constexpr const char* kFieldAccessFailed = "Feld-Zugriff fehlgeschlagen";
    static constexpr const char* kAssignmentFailed = "Zuweisung fehlgeschlagen";
    // Texts grow only up to kMaxTextLength.
    static constexpr const char* kTextTooLong = "Zeichenkette zu lang";
    // Nested runtimes (named filters that include each other) end here.
    static constexpr const char* kEvaluationTooDeep = "Auswertung zu tief verschachtelt";

    // built-in functions
    static constexpr const char* kBadStringIndex = "Zugriff auf ungültigen Index in der Zeichenkette!"_cp1252;
    static constexpr const char* kUserBreak = "Abbruch durch Benutzer!";
    // Files, clipboard and message boxes belong to calculation scripts only.
    static constexpr const char* kScriptOnly = "Funktion nur in Berechnungen erlaubt";
};

// Limits that keep outside texts from exhausting the stack or memory.
inline constexpr int kMaxTokenLength = 31999;   // names and literals of this length or more are refused
inline constexpr int kMaxParseNesting = 200;     // nested rules while parsing
inline constexpr int kMaxTreeDepth = 2000;       // depth of an expression tree
inline constexpr int kMaxEvaluationNesting = 8;  // runtimes evaluating inside each other
inline constexpr size_t kMaxTextLength = 4u << 20;  // bytes of one text value

} // namespace korvax::query
