#pragma once
// Console prompts with a shown default, asked again with the bell until the answer is valid.
#include <cstdint>
#include <optional>

bool AskYesNo(bool defaultAnswer);
int32_t AskNumber(int32_t minimum, int32_t maximum, int32_t defaultAnswer);

// The number of a typed line: leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing else; nothing for any other text or a value beyond 32 bits.
std::optional<int32_t> ParseNumber(const char* text);
