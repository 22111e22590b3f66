/*
 * Writes rows out as lines, or drops them without an output.
 */
#include "cli_view.h"

void CliView::AddRow(std::string_view labelText, std::string_view displayText) {
    if (rows_ == nullptr) return;
    AppendRowLine(rows_->Buffer(), labelText, displayText);
    rows_->FlushIfFull();
}
