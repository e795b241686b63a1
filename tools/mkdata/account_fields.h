#pragma once
// Field indexes of the accounts table that the chart templates fill (the
// field list itself is the company layer's, zelvaro/data/company_schema.h).

#include <cstdint>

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

} // namespace zlv::mkdata
