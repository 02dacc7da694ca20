/*
 * Round-trip and rejection tests for the binary codec, first for single values and then for the
 * method calls and replies built from them. Values go through encode and decode and must come back
 * equal, while a few byte strings are pinned by hand so that a change made to both directions at
 * once still shows. Damaged input must give an empty result and fill in a DecodeError. Qt Test
 * runs the private slots in declared order and calls each _data slot before its partner, once per
 * row.
 */
#include "codec/method_codec.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace zo;

// Test columns hold their values through Qt's meta-type system, so these types are declared here,
// outside any namespace and ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(zo::Value)
Q_DECLARE_METATYPE(zo::Bytes)

namespace {

// Mixes the awkward cases in one value: null and integer map keys, an empty list, multi-byte text
// and typed arrays, three levels down. The outer map announces three entries, so no proper prefix
// of its encoding is a complete value, which the truncation test relies on.
Value nested() {
    ValueMap inner{{Value("ok"), Value(true)}, {Value(std::int32_t(7)), Value(ValueList{})}};
    ValueList list{Value(), Value(std::int64_t(-5)), Value(inner), Value("ñandú ☕")};
    return Value(ValueMap{{Value("items"), Value(list)},
                          {Value("levels"), Value(std::vector<double>{0.1, 0.5})},
                          {Value(), Value(std::vector<std::uint8_t>{0, 255})}});
}

// Takes ints so that tags, counts and characters such as 'a' can stand in one list. Each is cut to
// eight bits, so entries belong in 0 to 255.
Bytes bytesOf(std::initializer_list<int> list) {
    Bytes out;
    for (int b : list)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void knownEncoding();
    void everyTruncationIsRejected();
    void malformed_data();
    void malformed();
    void deepNestingIsRejected();
    void methodCallRoundTrip();
    void methodResults_data();
    void methodResults();
    void malformedReplies_data();
    void malformedReplies();
};

void TestCodec::roundTrip_data() {
    QTest::addColumn<Value>("value");
    QTest::newRow("null") << Value();
    QTest::newRow("true") << Value(true);
    QTest::newRow("false") << Value(false);
    QTest::newRow("int32 min") << Value(std::numeric_limits<std::int32_t>::min());
    QTest::newRow("int32 max") << Value(std::numeric_limits<std::int32_t>::max());
    QTest::newRow("int64 min") << Value(std::numeric_limits<std::int64_t>::min());
    QTest::newRow("int64 big") << Value(std::int64_t(1) << 52);
    QTest::newRow("double") << Value(0.125);
    QTest::newRow("double negative zero") << Value(-0.0);
    QTest::newRow("double infinity") << Value(std::numeric_limits<double>::infinity());
    QTest::newRow("empty text") << Value("");
    QTest::newRow("text") << Value("Faltan los datos de la cámara");
    QTest::newRow("text 4-byte") << Value("live 🎥");
    // 300 is too long for a one-byte length, so this row also covers the multi-byte length form.
    QTest::newRow("long text") << Value(std::string(300, 'x'));
    QTest::newRow("bytes") << Value(std::vector<std::uint8_t>{1, 2, 3, 0, 255});
    QTest::newRow("empty bytes") << Value(std::vector<std::uint8_t>{});
    QTest::newRow("int32 list") << Value(std::vector<std::int32_t>{-1, 0, 1 << 30});
    QTest::newRow("int64 list") << Value(std::vector<std::int64_t>{-1, std::int64_t(1) << 40});
    QTest::newRow("double list") << Value(std::vector<double>{1.5, -2.25});
    QTest::newRow("list") << Value(ValueList{Value(1), Value("a"), Value()});
    QTest::newRow("empty map") << Value(ValueMap{});
    QTest::newRow("map") << Value(
        ValueMap{{Value("cpu"), Value(0.5)}, {Value("ramTotalMb"), Value(std::int64_t(16384))}});
    QTest::newRow("nested") << nested();
}

void TestCodec::roundTrip() {
    QFETCH(Value, value);
    const Bytes encoded = MessageCodec::encode(value);
    DecodeError error;
    const auto decoded = MessageCodec::decode(encoded, &error);
    QVERIFY2(decoded.has_value(), error.reason.c_str());
    QVERIFY(*decoded == value);
}

// The expected bytes read: 12 for a map, 1 entry, 6 for text, length 1, 'a', then 3 for an int32
// and its four bytes, lowest first.
void TestCodec::knownEncoding() {
    // The wire form is fixed: other processes (the host) decode it independently.
    QCOMPARE(MessageCodec::encode(Value(ValueMap{{Value("a"), Value(std::int32_t(1))}})),
             bytesOf({12, 1, 6, 1, 'a', 3, 1, 0, 0, 0}));
    // One tag byte, two length bytes because 130 does not fit in seven bits, then the 130
    // characters.
    QCOMPARE(MessageCodec::encode(Value(std::string(130, 'z'))).size(), std::size_t(1 + 2 + 130));
    QCOMPARE(MessageCodec::encode(Value(false)), bytesOf({2}));
}

void TestCodec::everyTruncationIsRejected() {
    const Bytes full = MessageCodec::encode(nested());
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so that a sanitizer catches any over-read.
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        DecodeError error;
        // At n = 0 the vector's data() may be null, so decode has to look at the size before it
        // reads. The failing length is printed as the message.
        QVERIFY2(!MessageCodec::decode(prefix.data(), prefix.size(), &error),
                 qPrintable(QString::number(n)));
        QVERIFY(!error.reason.empty());
        QVERIFY(error.offset <= n);
    }
}

void TestCodec::malformed_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown tag") << bytesOf({99}) << QStringLiteral("unknown type tag");
    QTest::newRow("trailing byte")
        << bytesOf({0, 0}) << QStringLiteral("trailing bytes after the value");
    // 0xc3 opens a two-byte sequence, but 0x28 is not a continuation byte.
    QTest::newRow("invalid utf-8")
        << bytesOf({6, 2, 0xc3, 0x28}) << QStringLiteral("text is not valid UTF-8");
    // These two bytes would spell '/', which fits in one byte; UTF-8 forbids the longer form.
    QTest::newRow("overlong utf-8")
        << bytesOf({6, 2, 0xc0, 0xaf}) << QStringLiteral("text is not valid UTF-8");
    // The three bytes give U+D800, a surrogate, which UTF-8 may not carry.
    QTest::newRow("surrogate") << bytesOf({6, 3, 0xed, 0xa0, 0x80})
                               << QStringLiteral("text is not valid UTF-8");
    QTest::newRow("length too long")
        << bytesOf({6, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}) << QStringLiteral("length too long");
    // The count must be held against the bytes that remain before any storage is reserved for it;
    // here nothing follows the count.
    QTest::newRow("huge list count") << bytesOf({11, 0xff, 0xff, 0xff, 0xff, 0x07})
                                     << QStringLiteral("length beyond the end of the message");
    // Two doubles need 16 bytes and only 8 follow.
    QTest::newRow("huge double list") << bytesOf({10, 2, 0, 0, 0, 0, 0, 0, 0, 0})
                                      << QStringLiteral("length beyond the end of the message");
    // An entry takes at least two bytes, a key and a value, and one is left. The reason shows that
    // the count is refused before the key is read.
    QTest::newRow("map missing value")
        << bytesOf({12, 1, 0}) << QStringLiteral("length beyond the end of the message");
    QTest::newRow("empty") << Bytes{} << QStringLiteral("truncated: a value was expected");
}

void TestCodec::malformed() {
    QFETCH(Bytes, bytes);
    QFETCH(QString, reason);
    DecodeError error;
    QVERIFY(!MessageCodec::decode(bytes, &error));
    QCOMPARE(QString::fromStdString(error.reason), reason);
}

// Decoding must stop at the depth limit, not at the end of the input: 100000 bytes make 50000
// nested one-item lists, enough to threaten the stack of a recursive reader.
void TestCodec::deepNestingIsRejected() {
    Bytes bomb(100000, 11); // a list holding a list holding a list ...
    for (std::size_t i = 1; i < bomb.size(); i += 2)
        bomb[i] = 1;
    DecodeError error;
    QVERIFY(!MessageCodec::decode(bomb, &error));
    QCOMPARE(QString::fromStdString(error.reason), QStringLiteral("values nested too deeply"));

    // The limit itself is still allowed: a null wrapped in exactly kMaxDepth lists must decode.
    Value ok;
    for (int i = 0; i < MessageCodec::kMaxDepth; ++i)
        ok = Value(ValueList{ok});
    QVERIFY(MessageCodec::decode(MessageCodec::encode(ok)).has_value());
}

void TestCodec::methodCallRoundTrip() {
    const MethodCall call{"cameraAuto", Value(ValueMap{{Value("name"), Value("HD Webcam")},
                                                       {Value("focus"), Value(false)}})};
    const Bytes encoded = MethodCodec::encodeCall(call);
    const auto decoded = MethodCodec::decodeCall(encoded.data(), encoded.size());
    QVERIFY(decoded);
    QCOMPARE(decoded->method, call.method);
    QVERIFY(decoded->arguments == call.arguments);

    // A call starts with its method name as an encoded value, so a lone int32 is well formed for
    // MessageCodec yet refused by MethodCodec.
    const Bytes noName = MessageCodec::encode(Value(std::int32_t(3)));
    DecodeError error;
    QVERIFY(!MethodCodec::decodeCall(noName.data(), noName.size(), &error));
    QCOMPARE(QString::fromStdString(error.reason), QStringLiteral("the method name is not text"));
}

Q_DECLARE_METATYPE(zo::MethodResult)

void TestCodec::methodResults_data() {
    QTest::addColumn<MethodResult>("result");
    QTest::newRow("success map") << MethodResult::success(
        Value(ValueMap{{Value("ram"), Value(0.25)}}));
    QTest::newRow("success null") << MethodResult::success(Value());
    QTest::newRow("error with message")
        << MethodResult::error("args", std::string("Faltan los datos de la cámara"));
    // An absent message must come back absent, not as empty text, and must not shift the details
    // into its place.
    QTest::newRow("error with details")
        << MethodResult::error("io", std::nullopt, Value(ValueList{Value(1)}));
    QTest::newRow("not implemented") << MethodResult::notImplemented();
}

void TestCodec::methodResults() {
    QFETCH(MethodResult, result);
    const Bytes encoded = MethodCodec::encodeResult(result);
    // An empty reply is how "not implemented" travels, so decodeResult has to accept zero bytes
    // and turn them back into that kind.
    if (result.kind == MethodResult::Kind::notImplemented)
        QVERIFY(encoded.empty());
    const auto decoded = MethodCodec::decodeResult(encoded.data(), encoded.size());
    QVERIFY(decoded);
    QCOMPARE(decoded->kind, result.kind);
    QVERIFY(decoded->value == result.value);
    QCOMPARE(decoded->code, result.code);
    QCOMPARE(decoded->message, result.message);
    QVERIFY(decoded->details == result.details);
}

// A reply opens with 0 for success, followed by one value, or 1 for an error, followed by code,
// message and details. Each row breaks one of those rules.
void TestCodec::malformedReplies_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::newRow("unknown envelope") << bytesOf({7, 0});
    QTest::newRow("success without value") << bytesOf({0});
    QTest::newRow("error code not text") << bytesOf({1, 0, 0, 0});
    // The code "x" is fine, but the message is an int32 where only text or null may stand.
    QTest::newRow("error message a number") << bytesOf({1, 6, 1, 'x', 3, 0, 0, 0, 0, 0});
    QTest::newRow("error truncated") << bytesOf({1, 6, 1, 'x'});
    // The first two bytes are a complete success holding null; the third is left over and must
    // sink the reply.
    QTest::newRow("trailing") << bytesOf({0, 0, 0});
}

void TestCodec::malformedReplies() {
    QFETCH(Bytes, bytes);
    DecodeError error;
    QVERIFY(!MethodCodec::decodeResult(bytes.data(), bytes.size(), &error));
    QVERIFY(!error.reason.empty());
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
