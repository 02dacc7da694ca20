// The media and LiveKit plug-ins start small: their heavy parts (GStreamer, the room client)
// are libraries beside them, loaded on first use through entry points found by name, and the
// media devices start on the first question.
#include "await_helpers.h"
#include "library_beside.h"
#include "livekit/room.h"
#include "media/create_media_devices.h"
#include "media/on_demand_media_devices.h"

#include "../../src/platform/livekit/plugin/livekit_client.h"
#include "../../src/platform/media/plugin/media_gst.h"

#include <QSignalSpy>
#include <QTest>

#include <dlfcn.h>

using namespace zo::media;

namespace {

// Options shared by the tests that need devices to exist: virtual ones, so a listing can be
// checked without real hardware.
MediaOptions virtualOptions() {
    MediaOptions options;
    options.virtualDevices = true;
    return options;
}

// An entry point of a plug-in library in the build's lib/ folder, as the host loads it.
void* pluginSymbol(const char* plugin, const char* symbol) {
    // ZOLVO_BINARY_DIR has to be set for the run. When it is unset, qgetenv gives an empty array
    // and the path starts at /bin/lib. The result is kept in a named variable because constData()
    // points into it.
    const QByteArray path = qgetenv("ZOLVO_BINARY_DIR") + "/bin/lib/" + plugin;
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency shows as a
    // null handle and not later in the middle of a call. RTLD_LOCAL keeps its symbols out of the
    // global scope, which is why the lookup goes through the handle. The library stays loaded, so
    // the returned address stays valid for the caller.
    void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    // Null stands for both failures, no library and no such symbol; dlerror() tells them apart.
    return library ? dlsym(library, symbol) : nullptr;
}

} // namespace

// Checks both halves of the lazy start: a wrapper that runs its factory on the first question, and
// the lookup of a heavy library from an address inside a loaded plug-in. The wrapper tests pass in
// their own factories, which count calls, keep a pointer or throw. The library tests load the real
// plug-ins from the build folder, so those have to be built first.
class TestPluginParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void devicesStartOnTheFirstQuestionOnly() {
        int starts = 0;
        // The factory counts its calls through a reference, so the counter is declared before the
        // devices and outlives them.
        auto devices = createOnDemandMediaDevices([&starts] {
            ++starts;
            return createMediaDevices(virtualOptions());
        });
        // Creating the wrapper must not run the factory.
        QCOMPARE(starts, 0);
        QVERIFY(!devices->videoInputs().isEmpty());
        QVERIFY(!devices->audioInputs().isEmpty());
        // Two questions, one start: the second is answered by the devices the first one made.
        QCOMPARE(starts, 1);
    }

    void devicesPassOnTheirChanges() {
        MediaDevices* real = nullptr;
        auto devices = createOnDemandMediaDevices([&real] {
            auto made = createMediaDevices(virtualOptions());
            // Only a look at the devices: ownership moves out with the return, so the pointer is
            // good for as long as the wrapper keeps them.
            real = made.get();
            return made;
        });
        // The spy listens to the wrapper before anything has started. The count of one further
        // down therefore also demands that the start itself reports no change.
        QSignalSpy changed(devices.get(), &MediaDevices::devicesChanged);
        // This question runs the factory and so fills in the pointer checked next. The number is
        // taken while the virtual camera is still listed.
        const auto cameras = devices->videoInputs().size();
        QVERIFY(real);
        // The change is made on the inner devices, behind the wrapper's back; the signal and the
        // shorter list must still come out through the wrapper.
        QVERIFY(setVirtualDevices(*real, false));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(devices->videoInputs().size(), cameras - 1);
    }

    void devicesThatCannotStartListNothingAndSayWhy() {
        int starts = 0;
        // The return type is spelled out because the body only throws, and the compiler would
        // otherwise deduce void.
        auto devices = createOnDemandMediaDevices([&starts]() -> std::unique_ptr<MediaDevices> {
            ++starts;
            throw MediaError(QStringLiteral("no media framework"));
        });
        QVERIFY(devices->videoInputs().isEmpty());
        QVERIFY(devices->audioInputs().isEmpty());
        QVERIFY(devices->selectedAudioInput().isEmpty());
        // Opening does not let the exception through: its text arrives as the error of the result.
        QCOMPARE(settle(devices->openCamera(CameraOptions{})).error,
                 QStringLiteral("no media framework"));
        QCOMPARE(settle(devices->openMicrophone(MicrophoneOptions{})).error,
                 QStringLiteral("no media framework"));
        // value_or(true) makes a missing value fail the check as well, so the answer has to be an
        // explicit false.
        QVERIFY(!settle(devices->selectAudioInput(QStringLiteral("any"))).value.value_or(true));
        // Six questions after a failed start, still one attempt: the failure is remembered and not
        // retried.
        QCOMPARE(starts, 1);
    }

    // The anchor is a function known to be in the plug-in, whose address stands for the plug-in in
    // the lookup. The two failing rows each change one thing: the first keeps a real symbol name
    // with a wrong library, the second a real library with a wrong symbol.
    void heavyPartsAreFoundBesideThePlugins_data() {
        QTest::addColumn<QByteArray>("plugin");
        QTest::addColumn<QByteArray>("anchor");
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<bool>("found");
        const QByteArray media = "libplugin_zolvo_webrtc_media.so";
        const QByteArray mediaEntry = "zolvo_webrtc_media_register_with_registrar";
        const QByteArray livekit = "libplugin_zolvo_livekit.so";
        const QByteArray livekitEntry = "zolvo_livekit_register_with_registrar";
        QTest::newRow("GStreamer devices") << media << mediaEntry << QByteArray(kMediaGstLibrary)
                                           << QByteArray("zolvo_media_gst_create_devices") << true;
        QTest::newRow("LiveKit rooms")
            << livekit << livekitEntry << QByteArray(kLiveKitClientLibrary)
            << QByteArray("zolvo_livekit_client_create_room") << true;
        QTest::newRow("a missing library")
            << livekit << livekitEntry << QByteArray("libzolvo_nothing.so")
            << QByteArray("zolvo_livekit_client_create_room") << false;
        QTest::newRow("a missing entry point")
            << media << mediaEntry << QByteArray(kMediaGstLibrary) << QByteArray("zolvo_nothing")
            << false;
    }

    void heavyPartsAreFoundBesideThePlugins() {
        QFETCH(QByteArray, plugin);
        QFETCH(QByteArray, anchor);
        QFETCH(QByteArray, library);
        QFETCH(QByteArray, symbol);
        QFETCH(bool, found);
        const void* inPlugin = pluginSymbol(plugin.constData(), anchor.constData());
        // A plug-in that did not load stops the row here. Without this, the rows that expect
        // nothing to be found could pass for the wrong reason.
        QVERIFY2(inPlugin, dlerror());
        QCOMPARE(zo::platform::symbolBeside(inPlugin, library.constData(), symbol.constData()) !=
                     nullptr,
                 found);
    }

    void heavyPartsMakeWhatTheyPromise() {
        const void* media = pluginSymbol("libplugin_zolvo_webrtc_media.so",
                                         "zolvo_webrtc_media_register_with_registrar");
        // decltype only reads the declared type and does not use the function, so the test need
        // not link the heavy library. The cast itself checks nothing: header and library must
        // agree on the signature.
        auto createDevices = reinterpret_cast<decltype(&zolvo_media_gst_create_devices)>(
            zo::platform::symbolBeside(media, kMediaGstLibrary, "zolvo_media_gst_create_devices"));
        QVERIFY(createDevices);
        QString error;
        // The entry point hands over a raw pointer that the caller owns. Null means failure, with
        // the reason in the error string.
        std::unique_ptr<MediaDevices> devices(createDevices(virtualOptions(), &error));
        QVERIFY2(devices, qPrintable(error));
        QVERIFY(!devices->videoInputs().isEmpty());

        const void* livekit =
            pluginSymbol("libplugin_zolvo_livekit.so", "zolvo_livekit_register_with_registrar");
        auto createRoom = reinterpret_cast<decltype(&zolvo_livekit_client_create_room)>(
            zo::platform::symbolBeside(livekit, kLiveKitClientLibrary,
                                       "zolvo_livekit_client_create_room"));
        QVERIFY(createRoom);
        // As with the devices, the caller owns the room that comes back.
        std::unique_ptr<zo::livekit::Room> room(createRoom());
        QVERIFY(room);
    }
};

QTEST_GUILESS_MAIN(TestPluginParts)
#include "tst_plugin_parts.moc"
