// The seller's logo: any bytes as a picked file, through the signature check, the header's
// size, the decoder and the fitting to 300 pixels.
#include "pages/settings/settings_rules.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::size_t(zo::settings::kLogoMaxBytes))
        return 0;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto fitted = zo::settings::fitLogo(bytes);
    if (fitted && (fitted->size.width() > zo::settings::kLogoMaxSide ||
                   fitted->size.height() > zo::settings::kLogoMaxSide))
        __builtin_trap();
    return 0;
}
