/*
 * Console set-up, command-line arguments and text conversion for the Windows host. Both
 * conversions call the system twice, first for the length and then for the text, and return an
 * empty string for invalid input.
 */
#include "win/utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>

namespace zo::host {

void createAndAttachConsole() {
    // Fails when the process already has a console; the streams are then left as they are.
    if (!::AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) == 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) == 0)
        _dup2(_fileno(stdout), 2);
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromUtf16(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::string utf8FromUtf16(const wchar_t* text) {
    if (!text)
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0,
                                             nullptr, nullptr);
    // The length counts the terminating zero, because -1 was passed: "ab" gives 3 and a string of
    // 2. So 1 means empty text and 0 a failure.
    if (length <= 1)
        return {};
    std::string out(size_t(length - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), length, nullptr,
                          nullptr);
    return out;
}

std::wstring utf16FromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    // With an explicit size no terminator is counted, so "ab" gives 2 and nothing is subtracted.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             int(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring out(size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(),
                          length);
    return out;
}

} // namespace zo::host
