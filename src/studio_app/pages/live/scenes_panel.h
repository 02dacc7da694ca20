// The left column of the live page: the scenes the seller switches between (order and
// hidden scenes kept in the preferences) and the sources that can be shown, hidden,
// reordered, added and removed.
#pragma once

#include "live_texts.h"
#include "stage_frame.h"

#include "ui/kit/control.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QVBoxLayout;

namespace zo::ui {
class IconButton;
} // namespace zo::ui

namespace zo {

class LiveDesk;

// One scene: a live thumbnail, the title and a line; tapped it chooses the scene.
class SceneCard : public ui::Control {
    Q_OBJECT
public:
    SceneCard(LiveDesk& desk, QString key, std::function<void(QMenu*)> fillMenu,
              QWidget* parent = nullptr);
    QString key() const { return m_key; }
    void setState(const QString& subtitle, bool current);
    QString subtitle() const { return m_subtitle; }
    bool isChecked() const override { return m_current; }
    bool isCheckable() const override { return true; }
    QSize sizeHint() const override { return {280, 66}; }
    QMenu* menu() const;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    void paintThumb(QPainter& p, const QRectF& r);
    LiveDesk* m_desk;
    QString m_key;
    QString m_subtitle;
    bool m_current = false;
    std::function<void(QMenu*)> m_fillMenu;
    ui::IconButton* m_more;
    stage::FrameCache m_camera;
    stage::FrameCache m_screen;
};

// One source: a drag handle, its icon and name, the eye and a "more" menu.
class SourceRow : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString name;
        bool visible = true;
        friend bool operator==(const State&, const State&) = default;
    };
    SourceRow(QString key, char16_t icon, std::function<void()> flip,
              std::function<void(QMenu*)> fillMenu, std::function<void(int step)> move,
              QWidget* parent = nullptr);
    QString key() const { return m_key; }
    void setState(const State& state);
    const State& state() const { return m_state; }
    ui::IconButton* eye() const { return m_eye; }
    QMenu* menu() const;
    QWidget* handle() const { return m_handle; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_key;
    char16_t m_icon;
    State m_state;
    std::function<void(QMenu*)> m_fillMenu;
    std::function<void(int)> m_move;
    QWidget* m_handle;
    ui::IconButton* m_eye;
    ui::IconButton* m_more;
    int m_dragStartY = -1;
};

class ScenesPanel : public QWidget {
    Q_OBJECT
public:
    ScenesPanel(LiveDesk& desk, QWidget* parent = nullptr);
    // Reads the controller and the preferences again.
    void sync();

    QList<SceneCard*> sceneCards() const;
    QList<SourceRow*> sourceRows() const;
    SceneCard* sceneCard(const QString& key) const;
    SourceRow* sourceRow(const QString& key) const;
    // The menus of the two "add" buttons, filled for the current state.
    QMenu* addSceneMenu();
    QMenu* addSourceMenu();
    // Moves a source row by one place (what dragging its handle does).
    void moveSource(const QString& key, int step);

private:
    void fillSceneMenu(const QString& key, QMenu* menu);
    void fillSourceMenu(const QString& key, QMenu* menu);
    // Runs a row menu's own entry.
    void follow(Sources::Goes goes);
    void flipSource(const QString& key);
    void addSource(const QString& key);
    void removeSource(const QString& key);
    SourceRow::State sourceState(const QString& key) const;

    LiveDesk* m_desk;
    QVBoxLayout* m_scenes;
    QVBoxLayout* m_sources;
    QStringList m_shownScenes;
    QStringList m_shownSources;
};

} // namespace zo
