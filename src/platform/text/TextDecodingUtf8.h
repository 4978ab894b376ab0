#pragma once
// The text decoder of core/TextDecoding.h for plain C++ (no Qt): the game-file
// exporters decode their texts here, the rest of the program through DecodeText.

#include <string>
#include <string_view>

namespace pennant {

// Bytes as UTF-8 text: unchanged when they are valid UTF-8 (a leading
// byte-order mark dropped), else read as Windows-1252 (see DecodeText) and
// written as UTF-8. Never fails.
std::string DecodeTextUtf8(std::string_view bytes);

// True when Bytes are valid UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

} // namespace pennant
