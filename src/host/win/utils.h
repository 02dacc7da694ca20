// Small Windows helpers of the host: console, command line, text conversion.
#pragma once

#include <string>
#include <vector>

namespace zo::host {

// Opens a console of our own and points standard output and error at it.
void createAndAttachConsole();
// The command-line arguments without the program name, as UTF-8.
std::vector<std::string> commandLineArguments();
std::string utf8FromUtf16(const wchar_t* text);
std::wstring utf16FromUtf8(const std::string& text);

} // namespace zo::host
