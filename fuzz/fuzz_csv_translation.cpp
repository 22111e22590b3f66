// The csv translation parser on arbitrary bytes, and export -> parse -> pack on a table made
// of them (see translation_fuzz.h).
#include "translation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return translation_fuzz::Run("csv", data, size);
}
