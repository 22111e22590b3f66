/*
 * Adds the closing full stop to a message; the unsigned comparison gives non-ASCII endings one
 * too.
 */
#include "zelt_error.h"

std::string WithFullStop(std::string_view message) {
    std::string shown(message);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
    return shown;
}
