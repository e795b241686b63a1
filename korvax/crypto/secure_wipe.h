#pragma once
// The platform's wiping helpers and secret text under the engine's names.

#include "platform/secret_text.h"

namespace korvax {

using zlv::SecretText;
using zlv::WipeBytes;
using zlv::WipedBytes;
using zlv::WipeText;

} // namespace korvax
