// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// symbols.h - the text form of symbol codes: "0-9 A-D * #", "," for a pause.
#ifndef DTMF_TOOL_SYMBOLS_H
#define DTMF_TOOL_SYMBOLS_H

#include <cstdint>
#include <string>
#include <vector>

namespace dtmf {
namespace tool {

// The most codes one coder takes (its count is a signed 16-bit number).
constexpr std::size_t kMaxSymbols = 32767;

// Turns text into codes, letters in either case; false with a message for
// an empty text, a character that is no symbol, or too many symbols.
bool ParseSymbols(const std::string& text, std::vector<int32_t>* codes, std::string* error);

// The character of a code 0..15, '?' for any other.
char SymbolChar(int32_t code);

}  // namespace tool
}  // namespace dtmf

#endif
