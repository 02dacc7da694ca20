/*
 * Builds two settings cards whose widgets write to the hub's studio settings and are refreshed
 * from them by sync(). A control's callback hands saveSettings() a copy of the current settings
 * with one field changed. A picked logo takes a longer path: the chooser gives a file path, a
 * worker thread reads and fits the picture, and the result is uploaded before the settings are
 * reloaded. Uploading and removing each raise a flag that locks both logo buttons, and both
 * coroutine methods check that the card still exists before touching it after a wait.
 */
#include "settings_brand.h"

#include "file_selector.h"
#include "shell/studio_hub.h"
#include "ui/kit/kit.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace zo::settings {

namespace {

// The file read whole, when it is not larger than the limit (the size is checked first).
struct PickedFile {
    // The size on disk at first, then the number of bytes read once the file was opened. The
    // caller compares it with the limit to choose its message.
    qint64 size = 0;
    std::optional<QByteArray> bytes;
};

// Runs on a worker thread, so it touches only its argument and locals. A refusal shows in the
// result: a size over the limit means too large, a size within it but no bytes means the file did
// not open.
PickedFile readPicked(const QString& path) {
    PickedFile out;
    QFile file(path);
    out.size = QFileInfo(path).size();
    if (out.size > kLogoMaxBytes || !file.open(QIODevice::ReadOnly))
        return out;
    // Read at most one byte past the limit: a file that grew since is still refused.
    QByteArray bytes = file.read(kLogoMaxBytes + 1);
    // Replaces the size from the first check. If the limit were 100 and the file grew from 90 to
    // 500 bytes in between, read(101) returns 101 bytes: size becomes 101, bytes stays empty and
    // the caller reports a file that is too large.
    out.size = bytes.size();
    if (bytes.size() <= kLogoMaxBytes)
        out.bytes = std::move(bytes);
    return out;
}

struct Fitted {
    PickedFile file;
    std::optional<FittedLogo> logo;
};

} // namespace

// The sync() at the end uses the widgets made here, so anything it touches has to be created
// before that call. The hub is kept as a pointer and must outlive the card; files may be null.
BrandingCard::BrandingCard(StudioHub& hub, zolvo::platform::FileSelector* files, QWidget* parent)
    : SettingsCard(Card::branding, ui::icon::image, tr("Branding"), {}, nullptr, parent)
    , m_hub(&hub)
    , m_files(files) {
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    m_preview = new QWidget;
    m_preview->setFixedSize(112, 112);
    new QVBoxLayout(m_preview);
    m_preview->layout()->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_preview, 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    side->addWidget(new ui::SText({.text = tr("Logo del canal"), .size = 14, .weight = 600}));
    side->addWidget(new ui::SText({.text = tr("PNG o JPG, máx. 2 MB, 300x300 px"),
                                   .size = 12.5,
                                   .color = &ui::Tokens::mutedText}));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_change =
        new ui::SButton({.label = tr("Cambiar logo"), .icon = ui::icon::upload, .height = 36},
                        [this] { chooseLogo(); });
    m_change->setObjectName(QStringLiteral("logoChange"));
    m_remove =
        new ui::SButton({.label = tr("Eliminar"), .kind = ui::SButton::Kind::outline, .height = 36},
                        [this] { removeLogo(); });
    m_remove->setObjectName(QStringLiteral("logoRemove"));
    buttons->addWidget(m_change);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    side->addSpacing(4);
    side->addLayout(buttons);
    side->addStretch();
    top->addLayout(side, 1);
    body()->addLayout(top);

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setAttribute(Qt::WA_StyledBackground, false);
    body()->addWidget(divider);

    m_watermark = new SwitchRow(tr("Marca de agua en vivo"), {}, hub.settings().watermarkEnabled,
                                [this](bool on) { save({.watermarkEnabled = on}); });
    m_watermark->setObjectName(QStringLiteral("watermarkSwitch"));
    body()->addWidget(m_watermark);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_position = new ui::SDropdown({.value = hub.settings().watermarkPosition,
                                    .items = dropdownItems(watermarkPositions()),
                                    .name = tr("Posición")},
                                   [this](const QString& v) { save({.watermarkPosition = v}); });
    m_position->setObjectName(QStringLiteral("watermarkPosition"));
    row->addWidget(labelled(tr("Posición"), m_position), 3);
    m_size = new ui::SDropdown({.value = hub.settings().watermarkSize,
                                .items = dropdownItems(watermarkSizes()),
                                .name = tr("Tamaño")},
                               [this](const QString& v) { save({.watermarkSize = v}); });
    m_size->setObjectName(QStringLiteral("watermarkSize"));
    row->addWidget(labelled(tr("Tamaño"), m_size), 2);
    auto* opacityBox = new QWidget;
    auto* opacityRow = new QHBoxLayout(opacityBox);
    opacityRow->setContentsMargins(0, 8, 0, 8);
    opacityRow->setSpacing(8);
    m_opacity = new ui::StudioSlider(
        kOpacityMin, kOpacityMax, shownOpacity(hub.settings().watermarkOpacity),
        [this](int v) {
            // Only a value that changes under a held handle counts as a drag; other changes leave
            // m_dragged unset, so sync() goes on showing the stored opacity. It also keeps the
            // callback away from m_opacityText until the constructor has created it.
            if (!m_opacity->isSliderDown())
                return;
            m_dragged = opacityFromSlider(v);
            m_opacityText->setText(QString::number(*m_dragged) + u'%');
        },
        tr("Opacidad"));
    m_opacity->setSingleStep(kOpacityStep);
    m_opacity->setPageStep(kOpacityStep);
    m_opacity->setObjectName(QStringLiteral("watermarkOpacity"));
    connect(m_opacity, &QSlider::sliderReleased, this, [this] {
        const int value = opacityFromSlider(m_opacity->value());
        // Cleared before saving, because sync() leaves the slider and its text alone as long as
        // m_dragged holds a value.
        m_dragged.reset();
        save({.watermarkOpacity = value});
    });
    opacityRow->addWidget(m_opacity, 1);
    m_opacityText = new ui::SText({.size = 13, .weight = 600, .tabular = true});
    m_opacityText->setMinimumWidth(40);
    opacityRow->addWidget(m_opacityText);
    row->addWidget(labelled(tr("Opacidad"), opacityBox), 3);
    body()->addLayout(row);
    body()->addStretch();

    connect(&ui::KitScope::of(this).images(), &ui::NetImageCache::loaded, this,
            [this] { syncPreview(); });
    sync();
}

void BrandingCard::sync() {
    const StudioSettings& s = m_hub->settings();
    m_watermark->setChecked(s.watermarkEnabled);
    m_watermark->setLine(s.brandImagePath
                             ? tr("Muestra tu logo en la transmisión")
                             : tr("Muestra tu logo en la transmisión · subí un logo primero"));
    m_position->setValue(s.watermarkPosition);
    m_size->setValue(s.watermarkSize);
    // A drag in progress wins over the store: with 40 stored and 60 under the handle, a sync
    // leaves both the slider and the text at 60 until the release.
    if (!m_dragged) {
        const int shown = shownOpacity(s.watermarkOpacity);
        // Covers a handle that is pressed but not yet moved: m_dragged is still empty then, and
        // setValue() would pull the slider from under the pointer.
        if (!m_opacity->isSliderDown())
            m_opacity->setValue(shown);
        m_opacityText->setText(QString::number(shown) + u'%');
    }
    syncPreview();
    syncButtons();
}

// Rebuilds the square only when its state changes: "none" without a logo, the URL itself while the
// picture loads or shows, "failed:" plus the URL once the cache reports a failure. The prefix
// makes a failure of the same URL count as a change. m_shownPreview starts empty, so the first
// call builds the "none" look too.
void BrandingCard::syncPreview() {
    const std::optional<QString> url = m_hub->brandUrl();
    ui::NetImageCache& images = ui::KitScope::of(this).images();
    QString state = QStringLiteral("none");
    if (url)
        state = images.failed(QUrl(*url)) ? QStringLiteral("failed:") + *url : *url;
    if (state == m_shownPreview)
        return;
    m_shownPreview = state;
    clearLayout(m_preview->layout());
    QWidget* inside = nullptr;
    if (url && !images.failed(QUrl(*url))) {
        auto* image = new ui::NetImage({.url = *url,
                                        .width = 84,
                                        .height = 84,
                                        .radius = 8,
                                        .fit = ui::NetImage::Fit::contain});
        image->setObjectName(QStringLiteral("logoImage"));
        inside = image;
    } else {
        inside = new QWidget;
        auto* col = new QVBoxLayout(inside);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        const bool failed = url.has_value();
        col->addWidget(
            new ui::IconBadge(failed ? ui::icon::broken_image : ui::icon::add_photo_alternate,
                              &ui::Tokens::accent, 34),
            0, Qt::AlignHCenter);
        auto* note = new ui::SText({.text = failed ? tr("No se pudo cargar") : tr("Sin logo"),
                                    .size = 12,
                                    .color = &ui::Tokens::mutedText,
                                    .align = Qt::AlignCenter});
        note->setObjectName(QStringLiteral("logoNote"));
        col->addWidget(note);
    }
    m_preview->layout()->addWidget(new ui::Dashed(
        inside, {.color = &ui::Tokens::accent, .radius = 14, .stroke = 1.4, .padding = 12}));
}

// Derives both buttons from the two flags and the stored logo, so it has to run after each change
// of a flag. While either operation runs both buttons are disabled, but only its own button shows
// as busy.
void BrandingCard::syncButtons() {
    const bool hasLogo = m_hub->settings().brandImagePath.has_value();
    m_change->setBusy(m_uploading);
    m_change->setEnabled(m_files && !m_removing && !m_uploading);
    m_remove->setBusy(m_removing);
    m_remove->setEnabled(hasLogo && !m_uploading && !m_removing);
}

void BrandingCard::save(const StudioSettings::Changes& changes) {
    saveSettings(this, *m_hub, m_hub->settings().copyWith(changes));
}

void BrandingCard::chooseLogo() {
    if (!m_files)
        return;
    zolvo::platform::FileRequest request;
    request.acceptLabel = tr("Usar este logo");
    request.filters = {
        {tr("PNG o JPG"),
         {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}}};
    // The chooser may answer after the card is gone, so the callback holds a guarded pointer
    // instead of this. An empty list means nothing was picked.
    QPointer<BrandingCard> guard(this);
    m_files->openFile(this, request, [guard](const QStringList& paths) {
        if (guard && !paths.isEmpty())
            guard->useLogoFile(paths.first());
    });
}

// The path is taken by value, since the coroutine can outlive the caller's string once it waits.
// Success, refusal and failure all run on to the end, where the flag is cleared and logoHandled()
// is sent; returning early from a branch would leave both buttons locked.
QCoro::Task<> BrandingCard::useLogoFile(QString path) {
    QPointer<BrandingCard> guard(this);
    m_uploading = true;
    syncButtons();
    try {
        // Reading and fitting happen beside the window: a big picture never stalls it.
        QFuture<Fitted> work = QtConcurrent::run([path] {
            Fitted out;
            out.file = readPicked(path);
            if (out.file.bytes)
                out.logo = fitLogo(*out.file.bytes);
            return out;
        });
        const Fitted fitted = co_await work;
        if (!guard)
            co_return;
        // Checked first, because a refused file has no logo either and would otherwise be reported
        // as unreadable.
        if (fitted.file.size > kLogoMaxBytes) {
            ui::toast(this, logoTooLargeText(fitted.file.size), true);
        } else if (!fitted.logo) {
            ui::toast(this, tr("No pudimos leer esa imagen. Elegí un PNG o un JPG."), true);
        } else {
            StudioHub* hub = m_hub;
            // Copied before the upload, because loadSettings() replaces the path in the hub's
            // settings.
            const std::optional<QString> previous = hub->settings().brandImagePath;
            const FittedLogo logo = *fitted.logo;
            // A named local keeps the lambda and its captures alive in this coroutine's frame
            // while the inner coroutine is suspended. The steps run in order and an exception ends
            // them, so the old picture is deleted only after both the upload and the reload have
            // succeeded.
            ui::Operation upload = [hub, logo, previous]() -> QCoro::Task<void> {
                const QString saved = co_await hub->api().uploadBrandImage(logo.bytes, logo.ext);
                co_await hub->loadSettings();
                // The old picture goes once the new path is the store's: replacing leaves no
                // orphan. Failing to delete it only leaves it behind.
                if (previous && *previous != saved) {
                    try {
                        co_await hub->api().deleteBrandObject(*previous);
                    } catch (...) {
                    }
                }
            };
            const QString done = tr("Listo, cambiaste el logo del canal.");
            co_await ui::attempt(this, upload, done);
        }
    } catch (...) {
        if (guard)
            ui::toastFailure(this, std::current_exception());
    }
    if (!guard)
        co_return;
    m_uploading = false;
    syncButtons();
    Q_EMIT logoHandled();
}

// Raises m_removing only after a yes, so a cancelled question leaves the buttons as they were. The
// reload comes before the last syncButtons(), which then decides from the fresh path whether there
// is still a logo to remove.
QCoro::Task<> BrandingCard::removeLogo() {
    QPointer<BrandingCard> guard(this);
    const bool sure = co_await ui::confirm(
        this, tr("¿Eliminar el logo?"),
        tr("Deja de verse en tus vivos y en la marca de agua. Podés subir otro cuando quieras."),
        tr("Eliminar"), true);
    if (!guard || !sure)
        co_return;
    m_removing = true;
    syncButtons();
    StudioHub* hub = m_hub;
    ui::Operation remove = [hub]() -> QCoro::Task<void> {
        co_await hub->api().removeBrandImage();
        co_await hub->loadSettings();
    };
    const QString done = tr("Eliminaste el logo del canal.");
    co_await ui::attempt(this, remove, done);
    if (!guard)
        co_return;
    m_removing = false;
    syncButtons();
}

// ---- Safe area ----

SafeZonePreview::SafeZonePreview(QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(110, 170);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void SafeZonePreview::setZone(const QString& zone, bool guides) {
    if (zone == m_zone && guides == m_guides)
        return;
    m_zone = zone;
    m_guides = guides;
    update();
}

void SafeZonePreview::paintEvent(QPaintEvent*) {
    const ui::Theme& theme = ui::Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical frame as tall as the widget.
    const qreal h = height() - 2;
    // The width follows from 9:16 but is capped by the widget. At 120x190, h is 188 and w is
    // min(118, 105.75) = 105.75, centred with 7.125 px on each side; at 250 px high 9:16 would ask
    // for 139.5, so w stays 118.
    const qreal w = std::min(qreal(width()) - 2, h * 9 / 16);
    const QRectF frame((width() - w) / 2, 1, w, h);
    p.setPen(QPen(theme.colors.line, 1));
    p.setBrush(theme.colors.inset);
    p.drawRoundedRect(frame, 10, 10);
    const SafeZone zone = safeZoneFor(m_zone);
    QColor green = theme.colors.success;
    QFont font = p.font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    // A zone without height has no box to draw, so its text is centred in the whole frame and the
    // guides switch does not affect it.
    if (zone.height <= 0) {
        p.setPen(theme.colors.mutedText);
        p.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap, zone.preview);
        return;
    }
    // Set after the frame is drawn, so turning the guides off fades only the box and its text.
    p.setOpacity(m_guides ? 1.0 : 0.45);
    // The zone's top and height are fractions of the frame less an 8 px inset at each end. With a
    // frame 188 px high starting at y = 1, the usable height is 172: top 0.1 and height 0.8 would
    // put the box at y = 26.2, 137.6 px high.
    const QRectF box(frame.left() + 8, frame.top() + 8 + zone.top * (frame.height() - 16),
                     frame.width() - 16, zone.height * (frame.height() - 16));
    QPen dashed(green, 1.4, Qt::DashLine);
    p.setPen(dashed);
    QColor fill = green;
    fill.setAlphaF(0.10);
    p.setBrush(fill);
    p.drawRoundedRect(box, 6, 6);
    p.setPen(green);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, zone.preview);
}

SafeAreaCard::SafeAreaCard(StudioHub& hub, QWidget* parent)
    : SettingsCard(Card::safeArea, ui::icon::crop, tr("Área segura"),
                   tr("Muestra guías en pantalla para mantener elementos importantes dentro del "
                      "área visible."),
                   nullptr, parent)
    , m_hub(&hub) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_preview = new SafeZonePreview;
    m_preview->setObjectName(QStringLiteral("safeZonePreview"));
    row->addWidget(m_preview);
    auto* side = new QVBoxLayout;
    side->setSpacing(12);
    QList<Choice> zones;
    for (const SafeZone& z : safeZones())
        zones.append({z.value, z.label});
    m_zone = new ui::SDropdown({.value = hub.settings().safeZone,
                                .items = dropdownItems(zones),
                                .name = tr("Zona segura predeterminada")},
                               [this](const QString& v) {
                                   // Does not touch the preview: it picks up the new zone from the
                                   // stored settings when sync() runs.
                                   saveSettings(this, *m_hub,
                                                m_hub->settings().copyWith({.safeZone = v}));
                               });
    m_zone->setObjectName(QStringLiteral("safeZone"));
    side->addWidget(labelled(tr("Zona segura predeterminada"), m_zone));
    m_guides = new SwitchRow(
        tr("Mostrar guías en el estudio"), {}, hub.settings().showGuides, [this](bool on) {
            saveSettings(this, *m_hub, m_hub->settings().copyWith({.showGuides = on}));
        });
    m_guides->setObjectName(QStringLiteral("showGuides"));
    side->addWidget(m_guides);
    side->addStretch();
    row->addLayout(side, 1);
    body()->addLayout(row);
    body()->addStretch();
    sync();
}

void SafeAreaCard::sync() {
    const StudioSettings& s = m_hub->settings();
    m_zone->setValue(s.safeZone);
    m_guides->setChecked(s.showGuides);
    m_preview->setZone(s.safeZone, s.showGuides);
}

} // namespace zo::settings
