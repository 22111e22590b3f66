/*
 * Writes each entry straight to the output, escaping nothing in label or text.
 */
#include "txt_export.h"

#include "output_file.h"

void WriteTxtEntry(Output& out, std::string_view label, std::string_view text) {
    out.Write("[");
    out.Write(label);
    out.Write("]\r\n");
    out.Write(text);
    out.Write("\r\n\r\n");
}
