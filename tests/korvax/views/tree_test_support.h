/*
 * Builds one small category tree through the exported calls and reads its state back through them,
 * so that tests compare plain id lists and values. buildTree comes first: entries get their ids in
 * creation order, and the enum in the fixture relies on exactly that order. After it, children and
 * tree turn the id list a call hands out into a vector, and info gathers one entry's properties.
 * The database handle comes from the base fixture, while manager reaches behind the exports to the
 * object itself.
 */
#pragma once
// A small tree for the category tree tests and helpers that read it back
// through the exports.
//
//   root (open)
//   +- A  (category, open)      id 0
//   |  +- a1 (record)           id 1
//   |  +- B  (category, closed) id 2
//   |  |  +- b1 (record)        id 3
//   |  +- a2 (record)           id 4
//   +- r1 (record)              id 5
//   +- E  (category, open, empty) id 6

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"

namespace korvax::test {

// Arguments of KORVAX_GetCategoryChildList besides the id.
struct ChildListArgs {
    int32_t view = 0;
    bool reverse = false;
    bool recursive = false;
    bool onlyExpanded = false;
    // With 3 a list holds categories and records alike.
    int32_t kind = 3;
    bool includeSelf = false;
    const char* filter = nullptr;
};

class TreeTest : public EngineTest {
protected:
    enum : int32_t { A = 0, a1 = 1, B = 2, b1 = 3, a2 = 4, r1 = 5, E = 6 };

    // The order of the calls fixes the ids: B is made before a2, so b1 takes 3 and a2 takes 4.
    // Moving a line breaks the enum and the expected lists of the tests. B is never opened, which
    // gives the tests a closed category with an entry inside.
    void buildTree()
    {
        ASSERT_EQ(KORVAX_AddCategory(db, -2, "A"), A);
        ASSERT_EQ(addRecord(A, "a1"), a1);
        ASSERT_EQ(KORVAX_AddCategory(db, A, "B"), B);
        ASSERT_EQ(addRecord(B, "b1"), b1);
        ASSERT_EQ(addRecord(A, "a2"), a2);
        ASSERT_EQ(addRecord(-2, "r1"), r1);
        ASSERT_EQ(KORVAX_AddCategory(db, -2, "E"), E);
        setOpen(-2, true);
        setOpen(A, true);
        setOpen(E, true);
    }

    void setOpen(int32_t id, bool open, int32_t view = 0)
    {
        const int32_t state = open ? 1 : 0;
        // Only the open state is passed; the null pointers and zero sizes stand in for the
        // properties this call does not set.
        ASSERT_EQ(KORVAX_SetCategoryInfo(db, id, nullptr, &state, nullptr, nullptr, 0, nullptr, 0, view), 1) << id;
    }

    using ListArgs = ChildListArgs;
    std::vector<int32_t> children(int32_t id) { return children(id, ListArgs()); }
    std::vector<int32_t> children(int32_t id, ListArgs args)
    {
        int32_t count = -1;
        int32_t* ids = nullptr;
        const int32_t ok = KORVAX_GetCategoryChildList(db, id, args.view, args.reverse, args.recursive,
                                                       args.onlyExpanded, &count, &ids, args.kind, args.filter,
                                                       args.includeSelf);
        std::vector<int32_t> result;
        // A failed call becomes a one-element list that cannot be mistaken for ids, so the
        // comparison shows the error: last error 5 gives {-105}.
        if (ok != 1)
            return {-100 - KORVAX_GetLastError()};
        result.assign(ids, ids + count);
        // The list belongs to the library and goes back through its own call, after its ids have
        // been copied.
        KORVAX_GetCategoryDeleteChildList(ids);
        return result;
    }

    // All entries below an entry in pre-order with every category walked.
    std::vector<int32_t> tree(int32_t id = -2, int32_t view = 0)
    {
        ListArgs args;
        args.view = view;
        args.recursive = true;
        return children(id, args);
    }

    struct Info {
        // No test expects -9, so a field that still holds it was not written by the call.
        int32_t isCategory = -9, expanded = -9, parent = -9, depth = -9, number = -9, childCount = -9;
        std::string name;
        int32_t result = 0;
    };
    Info info(int32_t id, int32_t view = 0, int32_t countMode = 0)
    {
        Info out;
        char name[64] = {};
        CategoryInfo request{};
        request.viewIndex = view;
        request.countMode = countMode;
        request.isCategory = &out.isCategory;
        request.name = name;
        request.nameSize = sizeof name;
        request.expanded = &out.expanded;
        request.parent = &out.parent;
        request.depth = &out.depth;
        request.runningNumber = &out.number;
        request.childCount = &out.childCount;
        out.result = KORVAX_GetCategoryInfo(db, id, &request);
        // The name is copied out of the local buffer, as the request's pointer to it ends with
        // this function.
        out.name = name;
        return out;
    }
    int32_t number(int32_t id, int32_t view = 0) { return info(id, view).number; }

    TDBManager& manager() { return *FindDatabase(db); }
    int32_t storedPosition(int32_t id) { return manager().GetEntry(id)->siblingPosition; }

    using Ids = std::vector<int32_t>;
};

} // namespace korvax::test
