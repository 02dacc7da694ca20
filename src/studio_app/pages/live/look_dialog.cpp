/*
 * Builds the dialogs that edit a camera's look and keeps their sliders, tiles and small stage in
 * step with the host. Data runs in a loop: a slider or tile hands setLook a changed copy of the
 * look, the host's changed signal runs LookDialogBody::sync, and sync writes the values back with
 * the slider's signals blocked, which ends the loop. The host holds the current look; controls
 * read it again before a change, so fields they do not edit are kept. showLookDialog saves the
 * look before opening the dialog, so its undo button can return to it.
 */
#include "look_dialog.h"

#include "frame_feed.h"
#include "live_texts.h"
#include "stage_view.h"

#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/inputs.h"
#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zo {

using namespace zo::ui;

namespace look {

// The switch has no default, so a compiler with switch warnings on can point out a tool added to
// the enum but not here; a value outside the enum gives an empty title.
QString title(LookTool tool) {
    switch (tool) {
    case LookTool::crop:
        return QObject::tr("Recortar");
    case LookTool::adjust:
        return QObject::tr("Ajustar");
    case LookTool::filters:
        return QObject::tr("Filtros");
    case LookTool::effects:
        return QObject::tr("Efectos");
    }
    return {};
}

QString line(LookTool tool) {
    switch (tool) {
    case LookTool::crop:
        return QObject::tr("Acercá la imagen y elegí qué parte se ve.");
    case LookTool::adjust:
        return QObject::tr("Luz, contraste y color de tu cámara.");
    case LookTool::filters:
        return QObject::tr("Un tono para toda la imagen.");
    case LookTool::effects:
        return QObject::tr("Luz, color y filtro de tu cámara.");
    }
    return {};
}

// Works on a copy and leaves the other tools' fields alone: with zoom 1.5 and brightness 20, a
// reset for adjust returns zoom 1.5 and brightness 0. The effects tool shows the adjust sliders
// and the filter tiles together, so its case clears the fields of both; a field added to either
// tool belongs in that case too.
VideoLook reset(const VideoLook& look, LookTool tool) {
    const QString none = QStringLiteral("none");
    switch (tool) {
    case LookTool::crop:
        return look.copyWith({.zoom = 1.0, .x = 0.0, .y = 0.0});
    case LookTool::adjust:
        return look.copyWith({.brightness = 0, .contrast = 0, .saturation = 0});
    case LookTool::filters:
        return look.copyWith({.filter = none});
    case LookTool::effects:
        return look.copyWith({.brightness = 0, .contrast = 0, .saturation = 0, .filter = none});
    }
    return look;
}

} // namespace look

LookSlider::LookSlider(const QString& label, int minimum, int maximum,
                       std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new SText({.text = label, .size = 14, .weight = 600}, this), 1);
    m_value = new SText({.text = QString(),
                         .size = 14,
                         .weight = 700,
                         .color = &Tokens::accent,
                         .align = Qt::AlignRight,
                         .tabular = true},
                        this);
    // A fixed width at the right, so that the slider does not move while the value changes.
    m_value->setFixedWidth(56);
    top->addWidget(m_value);
    col->addLayout(top);
    // The slider starts at its minimum and the value text is empty, so the owner must call
    // display() before the widget shows a real value; LookDialogBody does so through sync() at the
    // end of its constructor.
    m_slider = new StudioSlider(minimum, maximum, minimum, std::move(onChange), label, this);
    col->addWidget(m_slider);
}

void LookSlider::display(int value, const QString& text) {
    // Without the blocker, setValue would report a change, and a value that came from the host
    // would be sent back to it as if the seller had moved the slider.
    const QSignalBlocker block(m_slider);
    // Only the slider's position is clamped: a zoom of 3.4 arrives as 340 and puts a 100 to 300
    // slider at 300, while the text is shown just as the caller passed it.
    m_slider->setValue(std::clamp(value, m_slider->minimum(), m_slider->maximum()));
    m_value->setText(text);
}

QString LookSlider::valueText() const {
    return m_value->text();
}

FilterTile::FilterTile(const QString& key, const QString& name, LookHost* host, QWidget* parent)
    : Control(QAccessible::RadioButton, parent)
    , m_key(key)
    , m_name(name)
    , m_host(host) {
    setInteractive(true);
    setAccessibleName(name);
    setFixedSize(sizeHint());
    // Host and feed may both be null; the tile then gets no frames and paintEvent draws the
    // camera-off icon.
    if (m_host && m_host->camera()) {
        // Each new frame only schedules a repaint; the filtering happens in paintEvent. The tile
        // is the connection's context, so the connection ends with the tile.
        connect(m_host->camera(), &FrameFeed::frameArrived, this, [this] { update(); });
        m_host->camera()->want(this, QSize(140, 72) * devicePixelRatioF());
    }
}

// The host's stored key goes through lookFilter first, so the tile is compared with the filter
// that lookup returns and not with the raw text in the look.
bool FilterTile::isChecked() const {
    return m_host && lookFilter(m_host->look().filter()).key == m_key;
}

// Replaces only the filter and keeps crop and adjustments. The selection mark is not set here:
// isChecked() reads it from the host at the next paint.
void FilterTile::onActivate() {
    if (m_host)
        m_host->setLook(m_host->look().copyWith({.filter = m_key}));
}

void FilterTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Theme& t = theme();
    const bool current = isChecked();
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(current ? t.colors.lineSelected : t.colors.line, current ? 2 : 1));
    p.setBrush(current ? t.colors.selectionFill
                       : (hovered() ? t.colors.panelSelected : t.colors.inset));
    p.drawRoundedRect(card, 12, 12);
    const QRectF thumb = thumbRect();
    QPainterPath clip;
    clip.addRoundedRect(thumb, 8, 8);
    // The rounded clip holds for the picture or icon only; the matching restore lifts it before
    // the name and the focus ring, which lie outside the thumbnail.
    p.save();
    p.setClipPath(clip);
    p.fillRect(thumb, QColor::fromRgba(picture::backdrop));
    const StageContent camera = m_host ? m_host->cameraStage() : StageContent{};
    const QImage frame = m_host && m_host->camera() ? m_host->camera()->latest() : QImage();
    if (camera.camera == stage::CameraState::on && !frame.isNull()) {
        const qreal dpr = devicePixelRatioF();
        stage::FrameRequest request;
        // The box is in device pixels, so the picture stays sharp on scaled screens: the 128 by 72
        // thumbnail becomes 192 by 108 at a ratio of 1.5. Rounding up keeps a fractional size from
        // falling a pixel short.
        request.box =
            QSize(int(std::ceil(thumb.width() * dpr)), int(std::ceil(thumb.height() * dpr)));
        request.mirror = camera.mirror;
        // Starts from a default look, not the host's, so the seller's crop and adjustments do not
        // show and the tiles differ by their filter alone.
        request.look = VideoLook().copyWith({.filter = m_key});
        stage::PreparedFrame prepared = m_cache.get(frame, request);
        // The painter works in logical units, so the target goes back from device pixels: at a
        // ratio of 2, a width of 256 becomes 128. Leaving this out would draw the picture too
        // large on scaled screens.
        prepared.target = QRectF(prepared.target.topLeft() / dpr, prepared.target.size() / dpr);
        drawPrepared(p, thumb, prepared);
    } else {
        paintIcon(p, thumb, icon::videocam_off, t.colors.faintText, 22);
    }
    p.restore();
    const qreal below = thumb.bottom() + 2;
    drawLine(p, QRectF(10, below, width() - 20, height() - below - 2), m_name, bodyFont(13, 700),
             current ? t.colors.text : t.colors.mutedText, Qt::AlignCenter);
    paintFocusRing(p, card, 12);
}

LookDialogBody::LookDialogBody(LookTool tool, LookHost* host, QWidget* parent)
    : QWidget(parent)
    , m_tool(tool)
    , m_host(host) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    StageView::Style style;
    style.radius = 14;
    style.glow = false;
    style.border = false;
    style.margin = 0;
    style.surround = Theme::of(parent).colors.panel;
    m_stage = new StageView(host ? host->camera() : nullptr, nullptr, style, this);
    const bool vertical = host ? host->vertical() : true;
    m_stage->setVertical(vertical);
    // The stage is 230 wide in both shapes: 409 high for 9:16 and 129 high for 16:9, after
    // rounding.
    m_stage->setFixedSize(230, vertical ? int(std::round(230 * 16 / 9.0))
                                        : int(std::round(230 * 9 / 16.0)));
    row->addWidget(m_stage, 0, Qt::AlignTop);

    auto* controls = new QWidget(this);
    auto* col = new QVBoxLayout(controls);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    // Only the chosen tool's controls are created. The slider members of the other tools stay
    // null, and sync() and slider() rely on that to know what exists.
    switch (tool) {
    case LookTool::crop: {
        // The slider has whole steps, so zoom is carried in hundredths: 130 stands for 1.3, and
        // the range 100 to 300 for 1.0 to 3.0.
        m_zoom = new LookSlider(
            QObject::tr("Acercar"), 100, 300,
            [this](int v) {
                if (m_host)
                    m_host->setLook(m_host->look().copyWith({.zoom = v / 100.0}));
            },
            controls);
        // Makes the callback for either axis. The returned lambda holds its own copy of the flag
        // and the body's pointer, so it stays valid after this helper goes out of scope.
        const auto position = [this](bool horizontal) {
            return [this, horizontal](int v) {
                if (!m_host)
                    return;
                const VideoLook current = m_host->look();
                // The exact comparison works for values from the zoom slider, since 100 / 100.0 is
                // exactly 1.0. The slider has already moved by now, so sync() puts it back at the
                // stored position.
                if (current.zoom() == 1.0) {
                    sync(); // nothing to move while the picture is not zoomed
                    return;
                }
                // Dividing by 100.0 and not by 100 matters: integer division would turn 29 into 0
                // instead of 0.29.
                m_host->setLook(horizontal ? current.copyWith({.x = v / 100.0})
                                           : current.copyWith({.y = v / 100.0}));
            };
        };
        m_x = new LookSlider(QObject::tr("Horizontal"), -100, 100, position(true), controls);
        m_y = new LookSlider(QObject::tr("Vertical"), -100, 100, position(false), controls);
        col->addWidget(m_zoom);
        col->addWidget(m_x);
        col->addWidget(m_y);
        col->addWidget(new SText({.text = QStringLiteral("Primero acercá; después mové la imagen "
                                                         "para elegir qué parte se ve."),
                                  .size = 13,
                                  .color = &Tokens::mutedText,
                                  .wrap = true},
                                 controls));
        break;
    }
    case LookTool::adjust:
        col->addWidget(adjustControls());
        break;
    case LookTool::filters:
        col->addWidget(filterGrid());
        break;
    case LookTool::effects:
        col->addWidget(adjustControls());
        col->addSpacing(10);
        col->addWidget(filterGrid());
        break;
    }
    col->addStretch(1);
    row->addWidget(controls, 1);
    if (m_host)
        connect(m_host, &LookHost::changed, this, &LookDialogBody::sync);
    // Fills the controls for the first time, as the signal only tells of later changes. It must
    // come after the switch, because it writes to the sliders and tiles made there.
    sync();
}

QWidget* LookDialogBody::adjustControls() {
    auto* box = new QWidget(this);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    // The field is a pointer to a member of LookChange, so one callback serves the three sliders.
    // Each call names a single field, and copyWith takes the others from the host's look of that
    // moment.
    const auto make = [this, box](const QString& label, auto field) {
        return new LookSlider(
            label, -100, 100,
            [this, field](int v) {
                if (!m_host)
                    return;
                LookChange change;
                change.*field = v;
                m_host->setLook(m_host->look().copyWith(change));
            },
            box);
    };
    m_brightness = make(QObject::tr("Brillo"), &LookChange::brightness);
    m_contrast = make(QObject::tr("Contraste"), &LookChange::contrast);
    m_saturation = make(QObject::tr("Saturación"), &LookChange::saturation);
    col->addWidget(m_brightness);
    col->addWidget(m_contrast);
    col->addWidget(m_saturation);
    return box;
}

QWidget* LookDialogBody::filterGrid() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // The dialog leaves room for three tiles of 140 with 10 between them.
    constexpr int columns = 3;
    int i = 0;
    for (const LookFilter& f : lookFilters()) {
        grid->addWidget(new FilterTile(f.key, f.name, m_host, box), i / columns, i % columns,
                        Qt::AlignLeft);
        ++i;
    }
    // The empty column after the last one takes the spare width, which keeps the tiles together at
    // the left.
    grid->setColumnStretch(columns, 1);
    return box;
}

void LookDialogBody::sync() {
    if (!m_host)
        return;
    const VideoLook current = m_host->look();
    StageContent content = m_host->cameraStage();
    content.forceCamera = true;
    content.applyLook = true;
    // The stage is given the look just read from the host, so it agrees with the values the
    // sliders show below.
    content.look = current;
    m_stage->setVertical(m_host->vertical());
    m_stage->setContent(content);
    // One pointer stands for its group: zoom, horizontal and vertical are created together, as are
    // the three adjust sliders.
    if (m_zoom) {
        m_zoom->display(int(std::lround(current.zoom() * 100)), zoomText(current.zoom()));
        // Rounding is needed because hundredths are not exact in a double: 0.29 * 100 gives
        // 28.999..., which a plain cast would cut to 28, moving the slider a step back from where
        // it was put.
        m_x->display(int(std::lround(current.x() * 100)),
                     positionText(current.x(), current.zoom()));
        m_y->display(int(std::lround(current.y() * 100)),
                     positionText(current.y(), current.zoom()));
    }
    if (m_brightness) {
        m_brightness->display(current.brightness(), adjustText(current.brightness()));
        m_contrast->display(current.contrast(), adjustText(current.contrast()));
        m_saturation->display(current.saturation(), adjustText(current.saturation()));
    }
    for (FilterTile* tile : tiles())
        tile->update();
}

// Compares with the slider's accessible name, so the caller must pass the label as translated.
// Sliders the current tool did not create are skipped, and a label without a match gives null.
LookSlider* LookDialogBody::slider(const QString& label) const {
    for (LookSlider* s : {m_zoom, m_x, m_y, m_brightness, m_contrast, m_saturation}) {
        if (s && s->slider()->accessibleName() == label)
            return s;
    }
    return nullptr;
}

// Searches the whole widget tree below the body, since the tiles sit inside nested containers. The
// list is empty for the crop and adjust tools.
QList<FilterTile*> LookDialogBody::tiles() const {
    return findChildren<FilterTile*>();
}

QCoro::Task<void> showLookDialog(QWidget* context, LookTool tool, LookHost* host) {
    if (!context || !host)
        co_return;
    const VideoLook opened = host->look();
    // The buttons can be pressed long after this point, so they check a guarded pointer in case
    // the host was destroyed while the dialog was open.
    QPointer<LookHost> guard(host);
    // The dialog is started in a plain statement: its arguments are temporaries, which must
    // not live across a suspension (g++ 12 destroys such temporaries twice).
    QCoro::Task<QVariant> dialog = showStudioDialog(
        context,
        [tool, host](StudioDialog* d) -> QWidget* { return new LookDialogBody(tool, host, d); },
        look::title(tool), 760, look::line(tool),
        [tool, guard, opened](StudioDialog* d) -> QList<QWidget*> {
            // Reads the look when pressed, not when the dialog opened, and leaves the dialog open
            // so the seller can go on editing.
            auto* reset = new SButton({.label = QObject::tr("Restablecer"),
                                       .kind = SButton::Kind::outline,
                                       .icon = icon::restart_alt},
                                      [guard, tool] {
                                          if (guard)
                                              guard->setLook(look::reset(guard->look(), tool));
                                      });
            // Puts back the whole saved look, not just this tool's fields, and then closes. It
            // holds its own copy of that look.
            auto* undo =
                new SButton({.label = QObject::tr("Deshacer"), .kind = SButton::Kind::outline},
                            [guard, opened, d] {
                                if (guard)
                                    guard->setLook(opened);
                                d->finish(false);
                            });
            auto* done = new SButton({.label = QObject::tr("Listo")}, [d] { d->finish(true); });
            return {reset, undo, done};
        });
    // The dialog's answer is dropped: changes have already reached the host, so the done button
    // has nothing left to save.
    co_await std::move(dialog);
}

} // namespace zo
