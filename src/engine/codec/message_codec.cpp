/*
 * Writes a Value as tagged bytes and reads it back. Encoding recurses through encodeTo, which
 * appends to one growing buffer; decoding goes through ValueReader, whose readValue recurses for
 * lists and maps. The reader's methods share m_pos, and they check what is left before reading and
 * moving it, so it stays within the buffer and can serve as the error offset. MessageCodec::decode
 * adds the demand that one value uses up the input, while a ValueReader used directly can take
 * several values in a row.
 */
#include "message_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace zo {

namespace {

// These numbers are the wire format. Changing one makes previously encoded bytes decode as
// something else, and a new type needs a number not used here plus a branch in both encodeTo and
// readValue.
enum Tag : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kDouble = 5,
    kText = 6,
    kBytes = 7,
    kInt32List = 8,
    kInt64List = 9,
    kDoubleList = 10,
    kList = 11,
    kMap = 12,
};

// putScalar and getScalar either copy or reverse the bytes, so a machine with a mixed byte order
// must not compile.
static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// Appends the low byte first on either kind of host: the int32 258 (0x00000102) becomes 02 01 00
// 00.
template <typename T>
void putScalar(Bytes& out, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out.push_back(raw[sizeof(T) - 1 - i]);
    } else {
        out.insert(out.end(), raw, raw + sizeof(T));
    }
}

// Numbers follow tags and lengths without padding, so p may be unaligned; copying bytes avoids a
// misaligned read. The caller must already have checked that sizeof(T) bytes are there.
template <typename T>
T getScalar(const std::uint8_t* p) {
    std::uint8_t raw[sizeof(T)];
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            raw[i] = p[sizeof(T) - 1 - i];
    } else {
        std::memcpy(raw, p, sizeof(T));
    }
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

// Writes seven bits at a time, lowest first, with the top bit set while more follow. 300 gives
// 0xac 0x02: its low seven bits are 0x2c, plus 0x80, and then 2 is left. The do-while makes zero
// still write one byte.
void putLength(Bytes& out, std::size_t n) {
    do {
        std::uint8_t byte = n & 0x7f;
        n >>= 7;
        if (n)
            byte |= 0x80;
        out.push_back(byte);
    } while (n);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        // The lead byte gives the sequence length and the first bits of the code point. A stray
        // continuation byte (0x80 to 0xbf) matches none of the patterns and is refused.
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which reads up to s[i + len - 1].
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Each length has a smallest code point that needs it. C0 80 decodes to 0, which fits in
        // one byte, so it is refused as overlong.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
            return false;
        // ED A0 80 yields 0xd800, a surrogate, and F4 90 80 80 yields 0x110000, just above the
        // limit; both have well-formed bytes and are caught only here.
        if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

template <typename T>
void putList(Bytes& out, Tag tag, const std::vector<T>& items) {
    out.push_back(tag);
    putLength(out, items.size());
    for (const T& item : items)
        putScalar(out, item);
}

} // namespace

// Scans in stored order, so the first of several equal keys wins and keys that are not text are
// passed over. The pointer leads into this value's own map and is good only while that map is
// unchanged.
const Value* Value::find(const std::string& key) const {
    const auto* map = get<ValueMap>();
    if (!map)
        return nullptr;
    for (const auto& [k, value] : *map) {
        if (const auto* text = k.get<std::string>(); text && *text == key)
            return &value;
    }
    return nullptr;
}

// Appends without clearing out, which lets the method codec place several values one after
// another.
void MessageCodec::encodeTo(Bytes& out, const Value& value) {
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(kNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(x ? kTrue : kFalse);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                out.push_back(kInt32);
                putScalar(out, x);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out.push_back(kInt64);
                putScalar(out, x);
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(kDouble);
                putScalar(out, x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // The length counts bytes, not characters. The text must be UTF-8, because
                // readValue refuses it otherwise.
                out.push_back(kText);
                putLength(out, x.size());
                out.insert(out.end(), x.begin(), x.end());
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                out.push_back(kBytes);
                putLength(out, x.size());
                out.insert(out.end(), x.begin(), x.end());
            } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
                putList(out, kInt32List, x);
            } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
                putList(out, kInt64List, x);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                putList(out, kDoubleList, x);
            } else if constexpr (std::is_same_v<T, ValueList>) {
                out.push_back(kList);
                putLength(out, x.size());
                for (const Value& item : x)
                    encodeTo(out, item);
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                out.push_back(kMap);
                putLength(out, x.size());
                // The length written above counts pairs, so a map of two entries is followed by
                // four values, key before value.
                for (const auto& [k, v] : x) {
                    encodeTo(out, k);
                    encodeTo(out, v);
                }
            }
        },
        value.v);
}

Bytes MessageCodec::encode(const Value& value) {
    Bytes out;
    encodeTo(out, value);
    return out;
}

std::optional<Value> MessageCodec::decode(const std::uint8_t* data, std::size_t size,
                                          DecodeError* error) {
    // Null data with size zero passes and then fails in read, since even a null value takes a tag
    // byte.
    if (!data && size)
        return std::nullopt;
    ValueReader reader(data, size);
    auto value = reader.read(error);
    if (value && !reader.atEnd()) {
        if (error)
            *error = {reader.position(), "trailing bytes after the value"};
        return std::nullopt;
    }
    return value;
}

// Records the current m_pos, so call it before moving past the offending byte. The constant false
// lets readLength return the call directly.
bool ValueReader::fail(DecodeError* error, const char* reason) {
    if (error)
        *error = {m_pos, reason};
    return false;
}

std::optional<std::uint8_t> ValueReader::readByte() {
    if (m_pos >= m_size)
        return std::nullopt;
    return m_data[m_pos++];
}

// Reads a length and checks it against the remaining bytes. With 10 bytes left and minElementSize
// 4, at most 2 elements pass. Dividing avoids the overflow that multiplying the length could
// cause; minElementSize must not be zero.
bool ValueReader::readLength(std::size_t& out, std::size_t minElementSize, DecodeError* error) {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts 0, 7, 14, 21 and 28 allow five bytes; a sixth is refused. Five bytes carry up to
        // 35 bits, which is why n has 64.
        if (shift > 28)
            return fail(error, "length too long");
        if (m_pos >= m_size)
            return fail(error, "truncated length");
        const std::uint8_t byte = m_data[m_pos++];
        n |= std::uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    // Every element takes at least minElementSize bytes, so a length beyond what
    // is left cannot be genuine; refusing it early also bounds allocations.
    if (n > (m_size - m_pos) / minElementSize)
        return fail(error, "length beyond the end of the message");
    out = static_cast<std::size_t>(n);
    return true;
}

std::optional<Value> ValueReader::read(DecodeError* error) {
    return readValue(0, error);
}

// The outermost value has depth 0 and each list or map adds one, so depth 64 is still read and 65
// is refused. This bounds the recursion, and so the stack, whatever the input holds.
std::optional<Value> ValueReader::readValue(int depth, DecodeError* error) {
    if (depth > MessageCodec::kMaxDepth) {
        fail(error, "values nested too deeply");
        return std::nullopt;
    }
    const auto tag = readByte();
    if (!tag) {
        fail(error, "truncated: a value was expected");
        return std::nullopt;
    }
    auto scalar = [&]<typename T>(std::type_identity<T>) -> std::optional<Value> {
        if (m_size - m_pos < sizeof(T)) {
            fail(error, "truncated number");
            return std::nullopt;
        }
        const T x = getScalar<T>(m_data + m_pos);
        m_pos += sizeof(T);
        return Value(x);
    };
    // readLength has already made sure that n * sizeof(T) bytes remain, so the loop reads without
    // checks of its own.
    auto numberList = [&]<typename T>(std::type_identity<T>) -> std::optional<Value> {
        std::size_t n;
        if (!readLength(n, sizeof(T), error))
            return std::nullopt;
        std::vector<T> items(n);
        for (std::size_t i = 0; i < n; ++i, m_pos += sizeof(T))
            items[i] = getScalar<T>(m_data + m_pos);
        return Value(std::move(items));
    };
    switch (*tag) {
    case kNull:
        return Value();
    case kTrue:
        return Value(true);
    case kFalse:
        return Value(false);
    case kInt32:
        return scalar(std::type_identity<std::int32_t>{});
    case kInt64:
        return scalar(std::type_identity<std::int64_t>{});
    case kDouble:
        return scalar(std::type_identity<double>{});
    case kText: {
        std::size_t n;
        if (!readLength(n, 1, error))
            return std::nullopt;
        // m_pos moves only after this check, so the error offset is the start of the text.
        if (!validUtf8(m_data + m_pos, n)) {
            fail(error, "text is not valid UTF-8");
            return std::nullopt;
        }
        std::string text(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return Value(std::move(text));
    }
    case kBytes: {
        std::size_t n;
        if (!readLength(n, 1, error))
            return std::nullopt;
        std::vector<std::uint8_t> bytes(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return Value(std::move(bytes));
    }
    case kInt32List:
        return numberList(std::type_identity<std::int32_t>{});
    case kInt64List:
        return numberList(std::type_identity<std::int64_t>{});
    case kDoubleList:
        return numberList(std::type_identity<double>{});
    case kList: {
        std::size_t n;
        // The smallest element is a lone tag byte, hence 1. This also keeps the reserve below
        // within the number of bytes left.
        if (!readLength(n, 1, error))
            return std::nullopt;
        ValueList items;
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto item = readValue(depth + 1, error);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case kMap: {
        std::size_t n;
        // A pair needs at least two tag bytes: with 5 bytes left, no more than 2 pairs are
        // accepted.
        if (!readLength(n, 2, error))
            return std::nullopt;
        ValueMap entries;
        entries.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto key = readValue(depth + 1, error);
            if (!key)
                return std::nullopt;
            auto value = readValue(depth + 1, error);
            if (!value)
                return std::nullopt;
            // Pairs are kept as they arrive, duplicates included; Value::find then returns the
            // first.
            entries.emplace_back(std::move(*key), std::move(*value));
        }
        return Value(std::move(entries));
    }
    default:
        // readByte has already stepped over the tag, so step back to make the error offset point
        // at it.
        --m_pos;
        fail(error, "unknown type tag");
        return std::nullopt;
    }
}

} // namespace zo
