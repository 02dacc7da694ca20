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
    QString key() const { return key_; }
    void setState(const QString& subtitle, bool current);
    QString subtitle() const { return subtitle_; }
    bool isChecked() const override { return current_; }
    bool isCheckable() const override { return true; }
    QSize sizeHint() const override { return {280, 66}; }
    QMenu* menu() const;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    void paintThumb(QPainter& p, const QRectF& r);
    LiveDesk* desk_;
    QString key_;
    QString subtitle_;
    bool current_ = false;
    std::function<void(QMenu*)> fillMenu_;
    ui::IconButton* more_;
    stage::FrameCache camera_;
    stage::FrameCache screen_;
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
    QString key() const { return key_; }
    void setState(const State& state);
    const State& state() const { return state_; }
    ui::IconButton* eye() const { return eye_; }
    QMenu* menu() const;
    QWidget* handle() const { return handle_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString key_;
    char16_t icon_;
    State state_;
    std::function<void(QMenu*)> fillMenu_;
    std::function<void(int)> move_;
    QWidget* handle_;
    ui::IconButton* eye_;
    ui::IconButton* more_;
    int dragStartY_ = -1;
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

    LiveDesk* desk_;
    QVBoxLayout* scenes_;
    QVBoxLayout* sources_;
    QStringList shownScenes_;
    QStringList shownSources_;
};

} // namespace zo
