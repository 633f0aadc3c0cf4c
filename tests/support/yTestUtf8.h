#pragma once

// UTF-16 text as UTF-8, for failure messages (characters of the basic plane; a
// surrogate is written as it stands, three bytes).
#include <string>

std::string yTestUtf8(const std::u16string& text);
