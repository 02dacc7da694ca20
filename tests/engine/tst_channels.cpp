/*
 * Checks message passing over named channels, from raw bytes up to typed method calls, along with
 * value conversion and the plugin registry. BinaryMessenger delivers a message to the handler of
 * its channel when the event loop turns and brings the reply back to a callback; MethodChannel
 * encodes calls and results on top of it. For this reason the tests send first and then wait with
 * the QTRY macros, which keep the loop running. Each test builds its own messenger, and whatever
 * its callbacks capture by reference must live until the reply has arrived.
 */
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "channels/plugin_registry.h"
#include "channels/value_qt.h"

#include <QSignalSpy>
#include <QTest>

using namespace zo;
using namespace zo::engine;

namespace {

// Copies the bytes, so the result doesn't depend on the lifetime of the argument.
QByteArray toBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Collects replies so that a test can wait for them.
struct Replies {
    QList<QByteArray> answers;
    // The callback holds a pointer to this object, which must therefore stay in place until the
    // last expected reply has arrived.
    BinaryMessenger::Reply collector() {
        return [this](const QByteArray& answer) { answers.append(answer); };
    }
};

} // namespace

class TestChannels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageReachesHandlerAndReplyComesLater();
    void unhandledChannelAnswersEmpty();
    void droppedReplyAnswersEmptyOnce();
    void removedHandlerStopsAnswering();
    void methodCall_data();
    void methodCall();
    void malformedReplyIsAnError();
    void coroutineCall();
    void variantRoundTrip_data();
    void variantRoundTrip();
    void registryPublishesAndReleasesInReverse();
};

void TestChannels::messageReachesHandlerAndReplyComesLater() {
    BinaryMessenger messenger;
    QByteArray seen;
    messenger.setMessageHandler(QStringLiteral("echo"), [&](const QByteArray& m, auto reply) {
        seen = m;
        reply(m + "!");
    });
    Replies replies;
    messenger.send(QStringLiteral("echo"), "hola", replies.collector());
    // Delivery is asynchronous: nothing happens before the event loop turns.
    QVERIFY(seen.isEmpty());
    QTRY_COMPARE(replies.answers.size(), 1);
    QCOMPARE(seen, QByteArray("hola"));
    QCOMPARE(replies.answers.first(), QByteArray("hola!"));
}

void TestChannels::unhandledChannelAnswersEmpty() {
    BinaryMessenger messenger;
    Replies replies;
    // A sender must get exactly one reply even when nobody listens; otherwise code waiting for it
    // would never continue.
    messenger.send(QStringLiteral("nobody"), "x", replies.collector());
    QTRY_COMPARE(replies.answers.size(), 1);
    QVERIFY(replies.answers.first().isEmpty());
}

void TestChannels::droppedReplyAnswersEmptyOnce() {
    BinaryMessenger messenger;
    BinaryMessenger::Reply kept;
    // The handler returns without answering and keeps a copy of the reply, which must remain
    // usable after the message has been delivered.
    messenger.setMessageHandler(QStringLiteral("slow"), [&](const QByteArray&, auto reply) {
        kept = reply; // answered later, twice by mistake
    });
    Replies replies;
    messenger.send(QStringLiteral("slow"), "x", replies.collector());
    // Until the handler has run, kept is empty and can't be called.
    QTRY_VERIFY(kept);
    kept("first");
    kept("second");
    QTRY_COMPARE(replies.answers.size(), 1);
    // Gives a second answer time to arrive. Without this wait the list could be compared before an
    // unwanted reply was delivered.
    QTest::qWait(10);
    QCOMPARE(replies.answers, QList<QByteArray>{"first"});

    // This handler lets its reply go without calling it, and the sender must still receive one
    // empty answer.
    messenger.setMessageHandler(QStringLiteral("forgetful"), [](const QByteArray&, auto) {});
    Replies forgotten;
    messenger.send(QStringLiteral("forgetful"), "x", forgotten.collector());
    QTRY_COMPARE(forgotten.answers.size(), 1);
    QVERIFY(forgotten.answers.first().isEmpty());
}

void TestChannels::removedHandlerStopsAnswering() {
    BinaryMessenger messenger;
    messenger.setMessageHandler(QStringLiteral("c"),
                                [](const QByteArray&, auto reply) { reply("y"); });
    QVERIFY(messenger.hasHandler(QStringLiteral("c")));
    // Setting an empty handler removes the registration, so the channel then behaves like one that
    // never had a handler.
    messenger.setMessageHandler(QStringLiteral("c"), {});
    QVERIFY(!messenger.hasHandler(QStringLiteral("c")));
    Replies replies;
    messenger.send(QStringLiteral("c"), "x", replies.collector());
    QTRY_COMPARE(replies.answers.size(), 1);
    QVERIFY(replies.answers.first().isEmpty());
}

// Lets Qt store the type in a QVariant, as the test tables do. The macro belongs outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(zo::Value)

void TestChannels::methodCall_data() {
    QTest::addColumn<QString>("method");
    // The enum is stored as an int, so it needs no registration of its own.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Value>("value");
    // methodCall() sends 21 in every row, and the handler returns 21 * 2 = 42.
    QTest::newRow("success") << QStringLiteral("double") << int(MethodResult::Kind::success)
                             << Value(std::int32_t(42));
    QTest::newRow("error") << QStringLiteral("fail") << int(MethodResult::Kind::error) << Value();
    QTest::newRow("not implemented")
        << QStringLiteral("other") << int(MethodResult::Kind::notImplemented) << Value();
}

void TestChannels::methodCall() {
    QFETCH(QString, method);
    QFETCH(int, kind);
    QFETCH(Value, value);
    BinaryMessenger messenger;
    MethodChannel channel(&messenger, QStringLiteral("zolvo/test"));
    channel.setMethodCallHandler([](const MethodCall& call, MethodChannel::Done done) {
        // Reading the argument is valid because the call below always passes a 32-bit integer;
        // another type would leave nothing to dereference.
        if (call.method == "double")
            done(MethodResult::success(Value(*call.arguments.get<std::int32_t>() * 2)));
        else if (call.method == "fail")
            done(MethodResult::error("args", std::string("Faltan los datos")));
        else
            done(MethodResult::notImplemented());
    });
    // Stays empty until the callback runs, which tells "no answer yet" apart from an answer
    // without a value.
    std::optional<MethodResult> result;
    channel.invokeMethod(method, Value(std::int32_t(21)),
                         [&](MethodResult r) { result = std::move(r); });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(int(result->kind), kind);
    QVERIFY(result->value == value);
    if (result->kind == MethodResult::Kind::error) {
        QCOMPARE(result->code, std::string("args"));
        QCOMPARE(result->message, std::optional<std::string>("Faltan los datos"));
    }
}

void TestChannels::malformedReplyIsAnError() {
    BinaryMessenger messenger;
    // Registered on the messenger itself, so the reply skips the encoding that a MethodChannel
    // handler would apply. The g after \x07 isn't a hexadecimal digit and so ends the escape; a
    // letter from a to f there would become part of it.
    messenger.setMessageHandler(QStringLiteral("bad"),
                                [](const QByteArray&, auto reply) { reply("\x07garbage"); });
    MethodChannel channel(&messenger, QStringLiteral("bad"));
    std::optional<MethodResult> result;
    channel.invokeMethod(QStringLiteral("usage"), {},
                         [&](MethodResult r) { result = std::move(r); });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->kind, MethodResult::Kind::error);
    QCOMPARE(result->code, std::string("malformed-reply"));
}

namespace {
// Smallest coroutine type for a call whose result nobody awaits. It starts at once and, as it
// doesn't suspend at the end, its frame frees itself. No handle is kept, so an exception has
// nowhere to go and ends the program.
struct Task {
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

// The frame keeps the reference and the pointer across both waits, so the channel and the list
// must outlive the coroutine.
Task callTwice(const MethodChannel& channel, QList<std::int32_t>* out) {
    auto first = co_await channel.call(QStringLiteral("next"));
    out->append(*first.value.get<std::int32_t>());
    // Sent only after the first reply has resumed the coroutine, so the two calls can't overlap or
    // change places.
    auto second = co_await channel.call(QStringLiteral("next"));
    out->append(*second.value.get<std::int32_t>());
}
} // namespace

void TestChannels::coroutineCall() {
    BinaryMessenger messenger;
    MethodChannel channel(&messenger, QStringLiteral("counter"));
    std::int32_t counter = 0;
    channel.setMethodCallHandler([&](const MethodCall&, MethodChannel::Done done) {
        done(MethodResult::success(Value(++counter)));
    });
    QList<std::int32_t> seen;
    callTwice(channel, &seen);
    // The replies come through the event loop, so both values are waited for before their order is
    // compared.
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen, (QList<std::int32_t>{1, 2}));
}

void TestChannels::variantRoundTrip_data() {
    QTest::addColumn<Value>("value");
    QTest::newRow("null") << Value();
    QTest::newRow("bool") << Value(true);
    QTest::newRow("int32") << Value(std::int32_t(-7));
    // 1 << 40 doesn't fit in 32 bits, so a conversion through a plain int would lose it.
    QTest::newRow("int64") << Value(std::int64_t(1) << 40);
    QTest::newRow("double") << Value(0.75);
    QTest::newRow("text") << Value("cámara");
    QTest::newRow("bytes") << Value(std::vector<std::uint8_t>{1, 2});
    QTest::newRow("int32 list") << Value(std::vector<std::int32_t>{1, -2});
    QTest::newRow("double list") << Value(std::vector<double>{0.5});
    QTest::newRow("map") << Value(
        ValueMap{{Value("cpu"), Value(0.5)}, {Value("ramUsedMb"), Value(std::int64_t(512))}});
    QTest::newRow("list") << Value(ValueList{Value("a"), Value(ValueList{Value(false)})});
}

void TestChannels::variantRoundTrip() {
    QFETCH(Value, value);
    const Value back = fromVariant(toVariant(value));
    // Maps come back in key order; compare through the wire form of both.
    QCOMPARE(toBytes(MessageCodec::encode(back)), toBytes(MessageCodec::encode(value)));
}

namespace {
// Has file scope because the release function receives just the service pointer and has no other
// place to record the call.
QStringList released;
void releaseNamed(void* service) {
    // The cast is valid only for services published as the address of a QString, as both are
    // below.
    released.append(*static_cast<QString*>(service));
}
} // namespace

void TestChannels::registryPublishesAndReleasesInReverse() {
    // Declared outside the block that holds the registry, because its destructor releases the
    // services and releaseNamed() still reads these strings.
    QString a = QStringLiteral("a"), b = QStringLiteral("b");
    released.clear();
    {
        PluginRegistry registry;
        QVERIFY(registry.publish(QStringLiteral("links"), QStringLiteral("zolvo.links"), &a,
                                 releaseNamed));
        QVERIFY(registry.publish(QStringLiteral("media"), QStringLiteral("zolvo.media"), &b,
                                 releaseNamed));
        // A second plugin with a name already in use is refused, and the lookup below must still
        // return b.
        QVERIFY(!registry.publish(QStringLiteral("media"), QStringLiteral("zolvo.media"), &a,
                                  releaseNamed));
        QVERIFY(!registry.publish(QStringLiteral("media"), QString(), &a));
        QVERIFY(!registry.publish(QStringLiteral("media"), QStringLiteral("x"), nullptr));
        QCOMPARE(registry.service<QString>(QStringLiteral("zolvo.media")), &b);
        QCOMPARE(registry.find(QStringLiteral("missing")), nullptr);
        QCOMPARE(registry.plugins(),
                 (QStringList{QStringLiteral("links"), QStringLiteral("media")}));
    }
    // b was published last and is released first, so a plugin can rely on earlier ones until its
    // own release. Having exactly two entries also shows that the refused attempts released
    // nothing.
    QCOMPARE(released, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
