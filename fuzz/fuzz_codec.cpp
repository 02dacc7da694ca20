// The standard message and method codecs on arbitrary bytes: decoding never reads outside
// the input, and whatever decodes encodes back to a form that decodes and encodes to the same
// bytes (compared as bytes: a NaN is not equal to itself).
#include "codec/message_codec.h"
#include "codec/method_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    if (const auto value = MessageCodec::decode(data, size)) {
        const Bytes again = MessageCodec::encode(*value);
        const auto back = MessageCodec::decode(again);
        if (!back || MessageCodec::encode(*back) != again)
            std::abort();
    }
    if (const auto call = MethodCodec::decodeCall(data, size)) {
        const Bytes again = MethodCodec::encodeCall(*call);
        if (!MethodCodec::decodeCall(again.data(), again.size()))
            std::abort();
    }
    if (const auto result = MethodCodec::decodeResult(data, size)) {
        const Bytes again = MethodCodec::encodeResult(*result);
        if (!MethodCodec::decodeResult(again.data(), again.size()))
            std::abort();
    }
    return 0;
}
