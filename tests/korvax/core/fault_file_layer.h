#pragma once
// The fault-injecting file layer of the platform tests, for the database saves.

#include "platform/fault_file_layer.h"

namespace korvax::test {

using zlv::test::FaultFileLayer;

} // namespace korvax::test
