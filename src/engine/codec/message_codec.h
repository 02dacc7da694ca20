// The standard message codec: one value per message in a compact tagged binary form.
//
//   tag byte, then the payload:
//   0 null | 1 true | 2 false | 3 int32 (4 bytes LE) | 4 int64 (8 bytes LE)
//   5 double (8 bytes LE, IEEE 754) | 6 UTF-8 text | 7 byte list | 8 int32 list
//   9 int64 list | 10 double list | 11 list of values | 12 map (key, value pairs)
//
// Texts and lists carry their length (bytes for text, elements otherwise) as an
// unsigned LEB128 number of at most five bytes before their content. Decoding
// never reads past the input, rejects invalid UTF-8, lengths larger than what is
// left, trailing bytes and nesting deeper than kMaxDepth.
#pragma once

#include "value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zo {

using Bytes = std::vector<std::uint8_t>;

struct DecodeError {
    std::size_t offset = 0;
    std::string reason;
};

class MessageCodec {
public:
    static constexpr int kMaxDepth = 64;

    static Bytes encode(const Value& value);
    static void encodeTo(Bytes& out, const Value& value);

    // The value, or nothing with the reason in `error` when the bytes are not one
    // complete, well-formed value.
    static std::optional<Value> decode(const std::uint8_t* data, std::size_t size,
                                       DecodeError* error = nullptr);
    static std::optional<Value> decode(const Bytes& bytes, DecodeError* error = nullptr) {
        return decode(bytes.data(), bytes.size(), error);
    }
};

// Reads consecutive values from one buffer (the method codec's envelopes).
class ValueReader {
public:
    ValueReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size) {}

    std::optional<Value> read(DecodeError* error);
    std::optional<std::uint8_t> readByte();
    bool atEnd() const { return m_pos == m_size; }
    std::size_t position() const { return m_pos; }

private:
    std::optional<Value> readValue(int depth, DecodeError* error);
    bool readLength(std::size_t& out, std::size_t minElementSize, DecodeError* error);
    bool fail(DecodeError* error, const char* reason);

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace zo
