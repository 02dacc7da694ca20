/*
 * Lists the DirectShow video input devices and reads and sets their focus, exposure, white balance
 * and gain. devices wraps each moniker in a DirectShowCamera, whose name can be read at once,
 * while the property methods have something to work on only after bind has created the filter.
 * Focus and exposure go to the camera-control interface, the other two to the video amplifier. COM
 * must be initialized on the calling thread, or the enumerator cannot be created.
 */
#include "win/dshow_cameras.h"

#include "common/system_channel.h"
#include "win/utils.h"

#include <windows.h>

#include <dshow.h>
#include <strmif.h>

namespace zo::host {

namespace {

// Holds a COM interface and releases it.
template <typename T>
class Com {
public:
    Com() = default;
    // A copy would release the same reference a second time.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { reset(); }
    void reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    // For calls that return an interface through a pointer. The old one is released first, so the
    // same holder can be filled again without a leak.
    T** out() {
        reset();
        return &m_p;
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

class DirectShowCamera : public CameraDevice {
public:
    // out() takes over a pointer without counting it, so the reference is added here. The caller
    // keeps its own and still has to release it.
    explicit DirectShowCamera(IMoniker* moniker) {
        moniker->AddRef();
        *m_moniker.out() = moniker;
    }

    // Reads from the moniker's property bag, so it works without bind and without starting the
    // device's filter.
    std::optional<std::string> friendlyName() override {
        Com<IPropertyBag> bag;
        if (FAILED(m_moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                            reinterpret_cast<void**>(bag.out()))))
            return std::nullopt;
        VARIANT value;
        ::VariantInit(&value);
        std::optional<std::string> name;
        // The text is converted, and thereby copied, before VariantClear frees the BSTR.
        if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR)
            name = utf8FromUtf16(value.bstrVal);
        ::VariantClear(&value);
        return name;
    }

    // False only when the filter cannot be created. A filter that lacks one or both control
    // interfaces still binds; the pointer concerned stays null, and the two has methods report
    // that.
    bool bind() override {
        if (FAILED(m_moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                           reinterpret_cast<void**>(m_filter.out()))))
            return false;
        m_filter->QueryInterface(IID_IAMCameraControl, reinterpret_cast<void**>(m_camera.out()));
        m_filter->QueryInterface(IID_IAMVideoProcAmp, reinterpret_cast<void**>(m_amplifier.out()));
        return true;
    }

    bool hasCameraControl() override { return bool(m_camera); }
    bool hasVideoAmplifier() override { return bool(m_amplifier); }

    std::optional<PropertyRange> range(CameraProperty property) override {
        long minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0;
        // Stays a failure when the interface for this property is missing, so that case and a
        // refused call end in the same empty result.
        HRESULT result = E_FAIL;
        long automaticFlag = 0;
        if (isCameraControl(property) && m_camera) {
            result = m_camera->GetRange(cameraProperty(property), &minimum, &maximum, &step,
                                        &defaultValue, &flags);
            automaticFlag = CameraControl_Flags_Auto;
        } else if (!isCameraControl(property) && m_amplifier) {
            result = m_amplifier->GetRange(amplifierProperty(property), &minimum, &maximum, &step,
                                           &defaultValue, &flags);
            automaticFlag = VideoProcAmp_Flags_Auto;
        }
        if (FAILED(result))
            return std::nullopt;
        // flags holds the supported modes as bits. With automatic as 1 and manual as 2, flags of 3
        // gives true and flags of 2 gives false.
        return PropertyRange{minimum, maximum, step, defaultValue, (flags & automaticFlag) != 0};
    }

    // Get also delivers the mode now in force in flags, which is not passed on.
    std::optional<std::int64_t> current(CameraProperty property) override {
        long value = 0, flags = 0;
        HRESULT result = E_FAIL;
        if (isCameraControl(property) && m_camera)
            result = m_camera->Get(cameraProperty(property), &value, &flags);
        else if (!isCameraControl(property) && m_amplifier)
            result = m_amplifier->Get(amplifierProperty(property), &value, &flags);
        if (FAILED(result))
            return std::nullopt;
        return value;
    }

    // Value and mode travel in a single call, so no order between them has to be kept. False when
    // the property's interface is missing or the device refuses.
    bool set(CameraProperty property, std::int64_t value, bool automatic) override {
        if (isCameraControl(property) && m_camera)
            return SUCCEEDED(
                m_camera->Set(cameraProperty(property), long(value),
                              automatic ? CameraControl_Flags_Auto : CameraControl_Flags_Manual));
        if (!isCameraControl(property) && m_amplifier)
            return SUCCEEDED(
                m_amplifier->Set(amplifierProperty(property), long(value),
                                 automatic ? VideoProcAmp_Flags_Auto : VideoProcAmp_Flags_Manual));
        return false;
    }

private:
    // Decides which interface serves a property. cameraProperty and amplifierProperty rely on it:
    // each tests for one property and takes whatever else it gets for the other of its pair.
    static bool isCameraControl(CameraProperty property) {
        return property == CameraProperty::focus || property == CameraProperty::exposure;
    }
    static long cameraProperty(CameraProperty property) {
        return property == CameraProperty::focus ? CameraControl_Focus : CameraControl_Exposure;
    }
    static long amplifierProperty(CameraProperty property) {
        return property == CameraProperty::whiteBalance ? VideoProcAmp_WhiteBalance
                                                        : VideoProcAmp_Gain;
    }

    // Set for the object's whole life, whereas the three below are empty until bind.
    Com<IMoniker> m_moniker;
    Com<IBaseFilter> m_filter;
    Com<IAMCameraControl> m_camera;
    Com<IAMVideoProcAmp> m_amplifier;
};

} // namespace

std::optional<std::vector<std::unique_ptr<CameraDevice>>> DirectShowCameras::devices() {
    Com<ICreateDevEnum> system;
    if (FAILED(::CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICreateDevEnum, reinterpret_cast<void**>(system.out()))))
        return std::nullopt;
    // Remains null on S_FALSE. That is a success code, so the test below compares with S_OK;
    // FAILED would let the null enumerator through to the loop.
    Com<IEnumMoniker> monikers;
    // S_FALSE: the category is empty.
    if (system->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.out(), 0) != S_OK)
        return std::nullopt;
    std::vector<std::unique_ptr<CameraDevice>> cameras;
    IMoniker* moniker = nullptr;
    // Asks for one moniker at a time; at the end Next returns S_FALSE, which ends the loop.
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        cameras.push_back(std::make_unique<DirectShowCamera>(moniker));
        // Gives back the loop's own reference; the camera holds the one it added in its
        // constructor.
        moniker->Release();
    }
    return cameras;
}

std::unique_ptr<CameraEnumerator> createCameraEnumerator() {
    return std::make_unique<DirectShowCameras>();
}

} // namespace zo::host
