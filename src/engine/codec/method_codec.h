// The standard method codec: a call is the method name (text) followed by one
// argument value; a reply is an envelope.
//
//   success:          0x00, value
//   error:            0x01, code (text), message (text or null), details (value)
//   not implemented:  no bytes at all
#pragma once

#include "message_codec.h"

#include <optional>
#include <string>

namespace zo {

struct MethodCall {
    std::string method;
    Value arguments;
};

struct MethodResult {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    Value value;      // success
    std::string code; // error
    std::optional<std::string> message;
    Value details;

    static MethodResult success(Value v) { return {Kind::success, std::move(v), {}, {}, {}}; }
    static MethodResult error(std::string code, std::optional<std::string> message = {},
                              Value details = {}) {
        return {Kind::error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodResult notImplemented() { return {}; }
};

class MethodCodec {
public:
    static Bytes encodeCall(const MethodCall& call);
    static std::optional<MethodCall> decodeCall(const std::uint8_t* data, std::size_t size,
                                                DecodeError* error = nullptr);

    static Bytes encodeResult(const MethodResult& result);
    static std::optional<MethodResult> decodeResult(const std::uint8_t* data, std::size_t size,
                                                    DecodeError* error = nullptr);
};

} // namespace zo
