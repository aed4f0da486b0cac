#pragma once
// Console prompts with a shown default, asked again with the bell until the answer is valid.
#include <cstdint>

bool AskYesNo(bool defaultAnswer);
int32_t AskNumber(int32_t minimum, int32_t maximum, int32_t defaultAnswer);
