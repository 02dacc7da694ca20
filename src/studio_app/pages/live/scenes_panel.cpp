/*
 * Keeps a column of scene cards and source rows in step with two places: the preferences, which
 * hold the orders and the hidden scenes, and the studio controller, which holds what is live.
 * Cards, rows and menus call back into the panel, which either writes a preference and runs
 * sync(), or passes the request to the desk or the controller. sync() reads both places again and
 * creates new widgets only when the listed keys changed, updating the present ones otherwise. Work
 * that waits for an answer runs in coroutines that hold guarded pointers, since the panel or the
 * desk may be gone when they resume.
 */
#include "scenes_panel.h"

#include "live_desk.h"
#include "live_page_model.h"
#include "live_texts.h"
#include "scene_order.h"
#include "stage_painter.h"

#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/layout.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace zo {

using namespace zo::ui;

namespace {

char16_t sourceIcon(const QString& key) {
    // Built once, on the first call, and shared by the rows and the add menu. A key without an
    // entry gets the help icon.
    static const std::map<QString, char16_t> icons{
        {Sources::camera, icon::videocam},
        {Sources::logo, icon::image},
        {Sources::offer, icon::sell},
        {Sources::comments, icon::chat_bubble},
        {Sources::productCard, icon::inventory_2},
        {Sources::screen, icon::monitor},
        {Sources::music, icon::music_note},
    };
    const auto found = icons.find(key);
    return found == icons.end() ? icon::help : found->second;
}

// Adds a line that only informs: being disabled, it can't be triggered, and the menu isn't empty
// when there is nothing to add.
QAction* inactive(QMenu* menu, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setEnabled(false);
    return a;
}

} // namespace

ScenesPanel::ScenesPanel(LiveDesk& desk, QWidget* parent)
    : QWidget(parent)
    , m_desk(&desk) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    auto* addScene = new SquareButton(icon::add, QObject::tr("Agregar escena"), {},
                                      SButton::Kind::outline, 32, this);
    // The action is set after construction because it needs the button's own pointer to place the
    // menu 4 px below it.
    addScene->setAction([this, addScene] {
        addSceneMenu()->popup(addScene->mapToGlobal(QPoint(0, addScene->height() + 4)));
    });
    col->addWidget(new SectionTitle(QObject::tr("Escenas"), {addScene}, 16, this));
    m_scenes = new QVBoxLayout;
    m_scenes->setSpacing(8);
    col->addLayout(m_scenes);
    col->addSpacing(10);
    auto* addSource =
        new MiniButton(QObject::tr("Agregar fuente"), {}, SButton::Kind::outline, icon::add, this);
    addSource->setAction([this, addSource] {
        addSourceMenu()->popup(addSource->mapToGlobal(QPoint(0, addSource->height() + 4)));
    });
    col->addWidget(new SectionTitle(QObject::tr("Fuentes"), {addSource}, 16, this));
    m_sources = new QVBoxLayout;
    m_sources->setSpacing(6);
    col->addLayout(m_sources);
    col->addStretch(1);
    // Comes last because it fills both layouts, which must exist by then.
    sync();
}

// The layout is the only record of the cards, so they are read back from it in display order.
// Items that hold no such widget are skipped.
QList<SceneCard*> ScenesPanel::sceneCards() const {
    QList<SceneCard*> out;
    for (int i = 0; i < m_scenes->count(); ++i) {
        if (auto* c = qobject_cast<SceneCard*>(m_scenes->itemAt(i)->widget()))
            out.append(c);
    }
    return out;
}

QList<SourceRow*> ScenesPanel::sourceRows() const {
    QList<SourceRow*> out;
    for (int i = 0; i < m_sources->count(); ++i) {
        if (auto* r = qobject_cast<SourceRow*>(m_sources->itemAt(i)->widget()))
            out.append(r);
    }
    return out;
}

// Null for a scene that has no card, such as a hidden one that isn't current.
SceneCard* ScenesPanel::sceneCard(const QString& key) const {
    for (SceneCard* c : sceneCards()) {
        if (c->key() == key)
            return c;
    }
    return nullptr;
}

SourceRow* ScenesPanel::sourceRow(const QString& key) const {
    for (SourceRow* r : sourceRows()) {
        if (r->key() == key)
            return r;
    }
    return nullptr;
}

// Safe to repeat at any time outside a row's own callbacks, as unchanged lists keep their widgets.
void ScenesPanel::sync() {
    const StudioController& studio = m_desk->studio();
    StudioPrefs& prefs = m_desk->hub().prefs();
    // The current scene affects the list too. With pause hidden but current, its card is listed;
    // once another scene is chosen, the next sync drops it and rebuilds the cards.
    const QStringList visible =
        scenes::visible(prefs.sceneOrder(), prefs.hiddenScenes(), studio.scene());
    if (visible != m_shownScenes) {
        m_shownScenes = visible;
        // Taking an item out of a layout doesn't delete its widget, so both are deleted here. The
        // loop ends when the layout is empty and takeAt returns null.
        while (QLayoutItem* item = m_scenes->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& key : visible)
            m_scenes->addWidget(new SceneCard(
                *m_desk, key, [this, key](QMenu* m) { fillSceneMenu(key, m); }, this));
    }
    for (SceneCard* card : sceneCards()) {
        const QString& key = card->key();
        QString line = Scenes::subtitle(key);
        // The pause card shows the message viewers get and the screen card the shared screen's
        // name; without a shared name the scene's standard line stays.
        if (key == Scene::pause)
            line = studio.pauseMessage();
        else if (key == Scene::screen && studio.screenName())
            line = *studio.screenName();
        card->setState(line, key == studio.scene());
        // setState skips the repaint when line and mark are unchanged, but the thumbnail also
        // depends on the product, the tracks and the mirror setting, so it is repainted
        // regardless.
        card->update();
    }

    const QStringList order = prefs.sourceOrder();
    // Rows follow the saved order as it is; a source that is switched off keeps its row and only
    // looks dimmed.
    if (order != m_shownSources) {
        m_shownSources = order;
        while (QLayoutItem* item = m_sources->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& key : order)
            m_sources->addWidget(new SourceRow(
                key, sourceIcon(key), [this, key] { flipSource(key); },
                [this, key](QMenu* m) { fillSourceMenu(key, m); },
                [this, key](int step) { moveSource(key, step); }, this));
    }
    for (SourceRow* row : sourceRows())
        row->setState(sourceState(row->key()));
}

// Turns a key into the name and eye state of its row. A key without a descriptor is handled as an
// overlay, the same choice flipSource and removeSource make.
SourceRow::State ScenesPanel::sourceState(const QString& key) const {
    const StudioController& studio = m_desk->studio();
    const Sources::Descriptor* source = Sources::find(key);
    SourceRow::State s;
    switch (source ? source->kind : Sources::Kind::overlay) {
    case Sources::Kind::camera: {
        const auto camera = studio.camera();
        s.name = camera ? QObject::tr("Cámara (") + StudioController::shortName(camera->label) +
                              QStringLiteral(")")
                        : QObject::tr("Cámara");
        s.visible = studio.cameraOn();
        break;
    }
    case Sources::Kind::screen:
        s.name = studio.screenName()
                     ? QObject::tr("Pantalla (") + *studio.screenName() + QStringLiteral(")")
                     : QObject::tr("Pantalla");
        // For the screen and the music, having a track is what counts as visible; the camera has
        // its own switch, and overlays are asked for by key.
        s.visible = studio.screenTrack() != nullptr;
        break;
    case Sources::Kind::music:
        s.name = QObject::tr("Música de fondo");
        s.visible = studio.musicTrack() != nullptr;
        break;
    case Sources::Kind::overlay:
        s.name = Sources::addLabel(key);
        s.visible = studio.overlayVisible(key);
        break;
    }
    return s;
}

QMenu* ScenesPanel::addSceneMenu() {
    auto* m = new QMenu(this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList hidden = m_desk->hub().prefs().hiddenScenes();
    if (hidden.isEmpty()) {
        inactive(m, QObject::tr("Todas las escenas están a la vista"));
        return m;
    }
    // Each hidden key is offered, even one whose card is listed at the moment because it is the
    // current scene.
    for (const QString& key : hidden) {
        QAction* a =
            m->addAction(QObject::tr("Mostrar «") + Scenes::title(key) + QStringLiteral("»"));
        connect(a, &QAction::triggered, this, [this, key] {
            // The list is read again when the entry is chosen, so changes made while the menu was
            // open aren't overwritten.
            QStringList now = m_desk->hub().prefs().hiddenScenes();
            now.removeAll(key);
            m_desk->hub().prefs().setHiddenScenes(now);
            sync();
        });
    }
    return m;
}

QMenu* ScenesPanel::addSourceMenu() {
    auto* m = new QMenu(this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList addable = scenes::addable(m_desk->hub().prefs().sourceOrder());
    if (addable.isEmpty()) {
        inactive(m, QObject::tr("Ya están todas las fuentes"));
        return m;
    }
    for (const QString& key : addable) {
        QAction* a = m->addAction(ui::glyphIcon(sourceIcon(key), Theme::of(this).colors.mutedText),
                                  Sources::addLabel(key));
        // The key is captured by value because the list it comes from ends with this method, long
        // before the entry is chosen.
        connect(a, &QAction::triggered, this, [this, key] { addSource(key); });
    }
    return m;
}

// Fills a card's menu for the state at opening: entries special to the scene come first, then
// moving and hiding.
void ScenesPanel::fillSceneMenu(const QString& key, QMenu* m) {
    StudioController& studio = m_desk->studio();
    QPointer<ScenesPanel> self(this);
    if (key == Scene::pause) {
        connect(m->addAction(QObject::tr("Cambiar mensaje")), &QAction::triggered, this,
                [this, self] {
                    // The lambda captures nothing and takes the pointer as a parameter. Parameters
                    // are copied into the coroutine and last through its waits, while captures
                    // would vanish with the lambda object.
                    [](QPointer<ScenesPanel> self) -> QCoro::Task<> {
                        ui::AskTextOptions o;
                        o.title = QObject::tr("Mensaje de la pausa");
                        o.subtitle = QObject::tr("Lo que ve la gente mientras hacés una pausa.");
                        o.initial = self->m_desk->studio().pauseMessage();
                        o.maxLength = 80;
                        auto asking = ui::askText(self, o);
                        const std::optional<QString> text = co_await std::move(asking);
                        // The panel may have been destroyed while the dialog was open, so it is
                        // checked before use. Without a text the message stays as it was.
                        if (!self || !text)
                            co_return;
                        auto setting = self->m_desk->studio().setPauseMessage(*text);
                        const std::optional<QString> error = co_await std::move(setting);
                        // Checked a second time, since saving the message is another wait.
                        if (self)
                            self->m_desk->showOutcome(error);
                    }(self);
                });
    }
    if (key == Scene::screen) {
        if (studio.screenTrack()) {
            connect(m->addAction(QObject::tr("Dejar de compartir")), &QAction::triggered, this,
                    [this] { m_desk->stopSharing(); });
        } else {
            connect(m->addAction(QObject::tr("Elegir pantalla")), &QAction::triggered, this,
                    [this] { m_desk->chooseScene(Scene::screen); });
        }
    }
    if (Scenes::needsProduct(key)) {
        connect(m->addAction(QObject::tr("Elegir producto")), &QAction::triggered, this,
                [this] { m_desk->pickAndShow(LiveDesk::sceneProductTitle); });
    }
    // The position counts listed scenes only, so the first has no entry to go up, the last none to
    // go down, and a key that isn't listed (-1) gets neither.
    const int at = int(m_shownScenes.indexOf(key));
    const auto move = [this, key](int step) {
        StudioPrefs& prefs = m_desk->hub().prefs();
        // The neighbour comes from the listed scenes but the swap is made in the full saved order,
        // so hidden scenes aren't lost from it.
        prefs.setSceneOrder(scenes::moved(prefs.sceneOrder(), m_shownScenes, key, step));
        sync();
    };
    if (at > 0)
        connect(m->addAction(QObject::tr("Subir")), &QAction::triggered, this,
                [move] { move(-1); });
    if (at >= 0 && at < m_shownScenes.size() - 1)
        connect(m->addAction(QObject::tr("Bajar")), &QAction::triggered, this, [move] { move(1); });
    // The current scene can't be hidden from its menu; it would stay listed anyway until another
    // scene is chosen.
    if (key != studio.scene()) {
        connect(m->addAction(QObject::tr("Ocultar escena")), &QAction::triggered, this,
                [this, key] {
                    StudioPrefs& prefs = m_desk->hub().prefs();
                    QStringList hidden = prefs.hiddenScenes();
                    // Keeps the hidden list free of duplicates, which would otherwise show as
                    // repeated entries in the add menu.
                    if (!hidden.contains(key))
                        hidden.append(key);
                    prefs.setHiddenScenes(hidden);
                    sync();
                });
    }
}

void ScenesPanel::fillSourceMenu(const QString& key, QMenu* m) {
    const Sources::Descriptor* source = Sources::find(key);
    // A key without a descriptor leaves the menu empty.
    if (!source)
        return;
    StudioController& studio = m_desk->studio();
    if (source->kind == Sources::Kind::camera) {
        for (const media::MediaDeviceInfo& camera : studio.cameras()) {
            const bool chosen = studio.cameraId() == camera.deviceId;
            // The entry outlives the loop, so it keeps its own copy of the id instead of a
            // reference to the device.
            const QString id = camera.deviceId;
            connect(m->addAction((chosen ? QStringLiteral("✓ ") : QString()) +
                                 StudioController::shortName(camera.label)),
                    &QAction::triggered, this, [this, id] { m_desk->studio().selectCamera(id); });
        }
        m->addSeparator();
    }
    // Changing the screen needs one shared first.
    const bool offered = source->goes != Sources::Goes::nowhere &&
                         (source->goes != Sources::Goes::changeScreen || studio.screenTrack());
    if (offered) {
        // Copied so that the entry depends on the value alone and not on the descriptor pointer.
        const Sources::Goes goes = source->goes;
        connect(m->addAction(source->menuEntry), &QAction::triggered, this,
                [this, goes] { follow(goes); });
    }
    if (source->removable)
        connect(m->addAction(QObject::tr("Quitar fuente")), &QAction::triggered, this,
                [this, key] { removeSource(key); });
}

void ScenesPanel::follow(Sources::Goes goes) {
    StudioHub& hub = m_desk->hub();
    switch (goes) {
    case Sources::Goes::nowhere:
        return;
    case Sources::Goes::cameraSettings:
    case Sources::Goes::brandSettings:
        hub.go(StudioSection::settings);
        return;
    case Sources::Goes::chat:
        hub.go(StudioSection::chat);
        return;
    case Sources::Goes::changeScreen:
        m_desk->shareScreen();
        return;
    case Sources::Goes::pickProduct:
        m_desk->pickAndShow(LiveDesk::sceneProductTitle);
        return;
    case Sources::Goes::createOffer:
        // The desk is passed as a guarded pointer because picking a product waits for the user. A
        // pinned product answers the question already, so the picker opens only without one.
        [](QPointer<LiveDesk> desk) -> QCoro::Task<> {
            std::optional<QString> id;
            if (const auto pinned = desk->studio().pinned()) {
                id = pinned->listingId;
            } else {
                auto picking = desk->pickProduct(QObject::tr("¿Para qué producto?"));
                id = co_await std::move(picking);
            }
            // Stops when the desk is gone or no product was chosen.
            if (!desk || !id)
                co_return;
            auto opening = desk->openPriceOffer(desk->priceOfferDraft(*id));
            co_await std::move(opening);
        }(m_desk);
        return;
    }
}

// Each kind is switched its own way. Turning the screen on goes through choosing its scene, while
// turning it off stops the sharing.
void ScenesPanel::flipSource(const QString& key) {
    StudioController& studio = m_desk->studio();
    const Sources::Descriptor* source = Sources::find(key);
    switch (source ? source->kind : Sources::Kind::overlay) {
    case Sources::Kind::camera:
        studio.toggleCamera();
        return;
    case Sources::Kind::screen:
        if (!studio.screenTrack())
            m_desk->chooseScene(Scene::screen);
        else
            m_desk->stopSharing();
        return;
    case Sources::Kind::music:
        // Asks for the opposite of the present state: no track means music on, a track means off.
        m_desk->setMusic(studio.musicTrack() == nullptr);
        return;
    case Sources::Kind::overlay: {
        const bool visible = studio.overlayVisible(key);
        // The wanted state is fixed from what was visible at the click, and both values are
        // captured by copy for whenever the desk makes the call.
        m_desk->run([key, visible](StudioController& s) { return s.setOverlay(key, !visible); });
        return;
    }
    }
}

void ScenesPanel::addSource(const QString& key) {
    StudioPrefs& prefs = m_desk->hub().prefs();
    QStringList order = prefs.sourceOrder();
    if (!order.contains(key))
        order.append(key);
    // The row is saved and shown first; the source is started afterwards. Only the screen and the
    // music are started here, other kinds just gain their row.
    prefs.setSourceOrder(order);
    sync();
    const Sources::Descriptor* source = Sources::find(key);
    if (source && source->kind == Sources::Kind::screen)
        m_desk->chooseScene(Scene::screen);
    else if (source && source->kind == Sources::Kind::music)
        m_desk->setMusic(true);
}

void ScenesPanel::removeSource(const QString& key) {
    // The key is taken by value because the caller's string may be gone after a wait. The panel is
    // used unchecked up to the first wait, as the coroutine starts running at once.
    [](QPointer<ScenesPanel> self, QString key) -> QCoro::Task<> {
        StudioController& studio = self->m_desk->studio();
        std::optional<QString> error;
        const Sources::Descriptor* source = Sources::find(key);
        const Sources::Kind kind = source ? source->kind : Sources::Kind::overlay;
        // A live screen share or music is stopped before its row goes, so it doesn't keep running
        // without a row to control it.
        if (kind == Sources::Kind::screen && studio.screenTrack()) {
            auto stopping = studio.stopScreenShare();
            error = co_await std::move(stopping);
        } else if (kind == Sources::Kind::music && studio.musicTrack()) {
            auto stopping = studio.setMusic(false);
            error = co_await std::move(stopping);
        }
        if (!self)
            co_return;
        self->m_desk->showOutcome(error);
        StudioPrefs& prefs = self->m_desk->hub().prefs();
        // Read after the wait, so reordering done meanwhile is kept. The row is dropped whatever
        // the outcome shown above was.
        QStringList order = prefs.sourceOrder();
        order.removeAll(key);
        prefs.setSourceOrder(order);
        self->sync();
    }(this, key);
}

void ScenesPanel::moveSource(const QString& key, int step) {
    StudioPrefs& prefs = m_desk->hub().prefs();
    QStringList order = prefs.sourceOrder();
    const qsizetype at = order.indexOf(key);
    const qsizetype to = at + step;
    // A step past either end, or a key that isn't in the order, changes nothing.
    if (at < 0 || to < 0 || to >= order.size())
        return;
    // Moving the second of [camera, logo, offer] by 1 gives [camera, offer, logo].
    order.move(at, to);
    prefs.setSourceOrder(order);
    sync();
    // The changed order made sync() replace the rows, so the new one is found by key. Focusing its
    // handle lets Alt with an arrow be pressed again to move further.
    if (SourceRow* row = sourceRow(key))
        row->handle()->setFocus();
}

} // namespace zo
