/*
 * Frames method calls and their replies as values laid end to end in one buffer. The encoders
 * append with MessageCodec::encodeTo, and the decoders pull the parts back in the same order
 * through a single ValueReader, so the order must match on both sides. Both decoders also refuse
 * input with bytes left over.
 */
#include "method_codec.h"

namespace zo {

namespace {
constexpr std::uint8_t kSuccess = 0;
constexpr std::uint8_t kError = 1;
} // namespace

Bytes MethodCodec::encodeCall(const MethodCall& call) {
    Bytes out;
    // A call without arguments still carries a null value: method "a" becomes 06 01 61 00.
    MessageCodec::encodeTo(out, Value(call.method));
    MessageCodec::encodeTo(out, call.arguments);
    return out;
}

std::optional<MethodCall> MethodCodec::decodeCall(const std::uint8_t* data, std::size_t size,
                                                  DecodeError* error) {
    ValueReader reader(data, size);
    auto name = reader.read(error);
    if (!name)
        return std::nullopt;
    // Points into name, which has to stay alive until the text is copied into the returned call.
    const auto* method = name->get<std::string>();
    if (!method) {
        if (error)
            *error = {0, "the method name is not text"};
        return std::nullopt;
    }
    auto arguments = reader.read(error);
    if (!arguments)
        return std::nullopt;
    if (!reader.atEnd()) {
        if (error)
            *error = {reader.position(), "trailing bytes after the call"};
        return std::nullopt;
    }
    return MethodCall{*method, std::move(*arguments)};
}

Bytes MethodCodec::encodeResult(const MethodResult& result) {
    Bytes out;
    switch (result.kind) {
    // The empty buffer is itself the reply, and decodeResult turns size zero back into this kind.
    case MethodResult::Kind::notImplemented:
        break;
    case MethodResult::Kind::success:
        out.push_back(kSuccess);
        MessageCodec::encodeTo(out, result.value);
        break;
    case MethodResult::Kind::error:
        out.push_back(kError);
        MessageCodec::encodeTo(out, Value(result.code));
        // A missing message is written as null, so three values follow the error byte in each
        // case, and an empty message stays distinct from an absent one.
        MessageCodec::encodeTo(out, result.message ? Value(*result.message) : Value());
        MessageCodec::encodeTo(out, result.details);
        break;
    }
    return out;
}

std::optional<MethodResult> MethodCodec::decodeResult(const std::uint8_t* data, std::size_t size,
                                                      DecodeError* error) {
    // Has to precede the envelope read, which would otherwise find no byte and report an unknown
    // envelope.
    if (size == 0)
        return MethodResult::notImplemented();
    ValueReader reader(data, size);
    const auto envelope = reader.readByte();
    MethodResult result;
    if (envelope == kSuccess) {
        auto value = reader.read(error);
        if (!value)
            return std::nullopt;
        result = MethodResult::success(std::move(*value));
    } else if (envelope == kError) {
        auto code = reader.read(error);
        if (!code)
            return std::nullopt;
        auto message = reader.read(error);
        if (!message)
            return std::nullopt;
        auto details = reader.read(error);
        if (!details)
            return std::nullopt;
        const auto* codeText = code->get<std::string>();
        const auto* messageText = message->get<std::string>();
        // The code must be text, while the message may be text or null. The details may be any
        // value, so they are not checked.
        if (!codeText || (!messageText && !message->isNull())) {
            if (error)
                *error = {1, "malformed error envelope"};
            return std::nullopt;
        }
        result =
            MethodResult::error(*codeText, messageText ? std::optional(*messageText) : std::nullopt,
                                std::move(*details));
    } else {
        if (error)
            *error = {0, "unknown reply envelope"};
        return std::nullopt;
    }
    // Serves both the success and the error branch, each of which has read its last value by now.
    if (!reader.atEnd()) {
        if (error)
            *error = {reader.position(), "trailing bytes after the reply"};
        return std::nullopt;
    }
    return result;
}

} // namespace zo
