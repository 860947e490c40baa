// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "symbols.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "dtmf.h"
#include "params/host_constants.h"

namespace dtmf {
namespace tool {

// Converts between keypad text and symbol codes, with kSymbolChars as the table for both
// directions: a character's position in it is its code. ParseSymbols stops at the first character
// it cannot place, leaving the codes before it in the output, so the list is complete only when it
// returns true.
bool ParseSymbols(const std::string& text, std::vector<int32_t>* codes, std::string* error)
{
    codes->clear();
    if (text.empty()) {
        *error = "no symbols given";
        return false;
    }
    if (text.size() > kMaxSymbols) {
        *error = "too many symbols (" + std::to_string(text.size()) + ", at most " +
                 std::to_string(kMaxSymbols) + ")";
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast to unsigned char is required, since toupper is undefined for negative values
        // other than EOF.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        // strchr also matches the terminating null, so without the test a null byte in the text
        // would pass as a symbol.
        const char* found = c != '\0' ? std::strchr(kSymbolChars, c) : nullptr;
        if (c == kPauseChar) {
            codes->push_back(DTMF_SYMBOL_PAUSE);
        } else if (found != nullptr) {
            codes->push_back(static_cast<int32_t>(found - kSymbolChars));
        } else {
            const unsigned char raw = static_cast<unsigned char>(text[i]);
            char shown[8] = {text[i], '\0'};
            // An unprintable byte is shown in hex, such as \x07, to keep the message readable.
            if (!std::isprint(raw)) std::snprintf(shown, sizeof(shown), "\\x%02X", raw);
            *error = std::string("invalid symbol '") + shown + "' at position " + std::to_string(i + 1) +
                     " (use 0-9, A-D, *, # and , for a pause)";
            return false;
        }
    }
    return true;
}

char SymbolChar(int32_t code)
{
    // The range test comes first, so the table is not read outside its symbols.
    return code >= 0 && code < kSymbolCount ? kSymbolChars[code] : '?';
}

}  // namespace tool
}  // namespace dtmf
