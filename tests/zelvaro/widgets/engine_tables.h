#pragma once
// Real engine tables for the controls' tests: libkorvax.so beside the test
// binary, a QApplication for the widgets, small tables made in a temporary
// folder, and scripted answers for the message boxes.

#include <gtest/gtest.h>

#include "korvax/korvax.h"
#include "platform/ui_services.h"
#include "zelvaro/data/korvax_api.h"

#include <string>
#include <vector>

namespace zlvtest {

// Answers message boxes from a list (then No) and records their texts.
class ScriptedUi : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        texts.emplace_back(text);
        if (answers.empty()) return zlv::MessageAnswer::No;
        const auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<zlv::MessageAnswer> answers;
    std::vector<std::string> texts;
};

class EngineTableTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new table file with the named fields (type per field).
    KORVAX_DB MakeTable(const std::string& file, const std::vector<std::pair<std::string, int>>& fields);
    // A link field to another table's display field.
    int32_t AddLinkField(KORVAX_DB db, const std::string& name, const std::string& targetFile,
                         const std::string& targetField);
    int32_t Record(KORVAX_DB db, int32_t parent, const std::vector<std::pair<int32_t, std::string>>& values);
    // A list display setting with every field as a column (as the engine
    // makes one for a new name).
    void MakeListView(KORVAX_DB db, const char* name);
    std::string Value(KORVAX_DB db, int32_t field, int32_t id, bool raw = true);
    std::string Name(KORVAX_DB db, int32_t id);
    int32_t Parent(KORVAX_DB db, int32_t id);

    std::string folder;
    std::vector<KORVAX_DB> opened;
    ScriptedUi ui;
};

} // namespace zlvtest
