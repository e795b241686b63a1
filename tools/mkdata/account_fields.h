#pragma once
// The data fields of an accounts table, which the chart templates carry.
// Field indexes the generator writes are named here.

#include "tools/mkdata/table_writer.h"

namespace zlv::mkdata {

enum AccountField : int32_t {
    kAccountName = 1,
    kAccountNumber = 2,
    kAccountVatPosition = 3,
    kAccountType = 4,
    kAccountTaxRate = 5,
    kAccountAutomatic = 20,
    kAccountShownInExpertMode = 23,
    kAccountShownOutsideExpertMode = 24,
    kAccountEuerLine = 26,
};

// Adds every field of an accounts table in index order.
void AddAccountFields(TableWriter& table);

} // namespace zlv::mkdata
