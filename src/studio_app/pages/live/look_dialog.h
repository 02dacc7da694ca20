// The look dialogs: crop, adjust, filters and effects, each changing the camera's look
// while a small stage shows the result. Every change is applied at once; "Deshacer" puts
// back the look the dialog was opened with.
#pragma once

#include "stage_frame.h"
#include "stage_painter.h"

#include "ui/kit/control.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zo::ui {
class StudioDialog;
class StudioSlider;
class SText;
} // namespace zo::ui

namespace zo {

class FrameFeed;
class StageView;

enum class LookTool { crop, adjust, filters, effects };

// What the dialogs work on: the look, the camera as the stage shows it and the stream's
// shape. The page adapts the controller to it; `changed` is its notification.
class LookHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual VideoLook look() const = 0;
    virtual void setLook(const VideoLook& look) = 0;
    // The camera scene as the stage would draw it now (state, mirror, look).
    virtual StageContent cameraStage() const = 0;
    virtual bool vertical() const = 0;
    virtual FrameFeed* camera() const = 0;

Q_SIGNALS:
    void changed();
};

namespace look {
QString title(LookTool tool);
QString line(LookTool tool);
// The look with the tool's own fields back at their plain values.
VideoLook reset(const VideoLook& look, LookTool tool);
} // namespace look

// A label, the value as text at the right and a slider over whole steps.
class LookSlider : public QWidget {
    Q_OBJECT
public:
    LookSlider(const QString& label, int minimum, int maximum, std::function<void(int)> onChange,
               QWidget* parent = nullptr);
    // Shows a value (clamped to the range) and its text without reporting a change.
    void display(int value, const QString& text);
    QString valueText() const;
    ui::StudioSlider* slider() const { return m_slider; }

private:
    ui::SText* m_value;
    ui::StudioSlider* m_slider;
};

// A filter's tile: the live camera with only that filter, and the filter's name.
class FilterTile : public ui::Control {
    Q_OBJECT
public:
    FilterTile(const QString& key, const QString& name, LookHost* host, QWidget* parent = nullptr);
    QString key() const { return m_key; }
    // The camera picture: 72 high, 6 in from the card's edges; the name below it.
    static constexpr qreal thumbHeight = 72;
    QRectF thumbRect() const { return QRectF(6, 6, width() - 12, thumbHeight); }
    QSize sizeHint() const override { return {140, int(6 + thumbHeight + 34)}; }
    bool isChecked() const override;
    bool isCheckable() const override { return true; }
    QString accessibleText() const override { return m_name; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_key;
    QString m_name;
    QPointer<LookHost> m_host;
    stage::FrameCache m_cache;
};

// The body of a look dialog: the small stage on the left, the tool's controls on the right.
class LookDialogBody : public QWidget {
    Q_OBJECT
public:
    LookDialogBody(LookTool tool, LookHost* host, QWidget* parent = nullptr);
    // Reads the look and the camera again.
    void sync();
    StageView* stage() const { return m_stage; }
    LookSlider* slider(const QString& label) const;
    QList<FilterTile*> tiles() const;

private:
    QWidget* adjustControls();
    QWidget* filterGrid();

    LookTool m_tool;
    QPointer<LookHost> m_host;
    StageView* m_stage;
    LookSlider* m_zoom = nullptr;
    LookSlider* m_x = nullptr;
    LookSlider* m_y = nullptr;
    LookSlider* m_brightness = nullptr;
    LookSlider* m_contrast = nullptr;
    LookSlider* m_saturation = nullptr;
};

// Opens the dialog for a tool; completes when it is closed.
QCoro::Task<void> showLookDialog(QWidget* context, LookTool tool, LookHost* host);

} // namespace zo
