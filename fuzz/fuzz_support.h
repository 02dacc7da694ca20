// What the fuzz targets share: the input as JSON, and readers that may refuse.
#pragma once

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace fuzz {

inline QJsonDocument jsonInput(const std::uint8_t* data, std::size_t size) {
    return QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
}

// Runs a reader on malformed input: refusing it with an exception is a correct answer;
// anything the sanitizers see is not.
template <typename Read>
void tolerate(Read read) {
    try {
        (void)read();
    } catch (const std::exception&) {
    }
}

} // namespace fuzz
