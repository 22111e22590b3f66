// DecodeDisplayText on arbitrary bytes: no crash, valid UTF-8 out, same as the plain reference.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display_text.h"
#include "reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Stale content must be replaced, not appended to.
    std::string out = "stale";
    DecodeDisplayText(bytes, out);
    if (!reference::IsValidUtf8(out)) std::abort();
    if (out != reference::DisplayText(bytes)) std::abort();

    std::u16string units;
    if (!reference::DecodeUnits(bytes, units) && !out.empty()) std::abort();
    return 0;
}
