// The tiles of a product's photos in a form: a photo with its marks ("Portada", "Oculta") and
// a remove button, and the tile that adds photos.
#pragma once

#include "ui/kit/control.h"

#include <QImage>

#include <functional>

namespace zo::ui {

class SquareButton;

class PhotoTile : public Control {
    Q_OBJECT
public:
    struct Options {
        QImage image{};       // a photo in memory (picked, not sent yet)
        QString url{};        // or one from the window's picture cache
        QString mark{};       // "Portada", "Oculta"; none when empty
        bool warning = false; // the mark in the warning colour
        QString tooltip{};
        qreal size = 96;
    };
    // Disabled without a remove action.
    PhotoTile(Options options, std::function<void()> onRemove, QWidget* parent = nullptr);
    SquareButton* removeButton() const { return m_remove; }
    // Whether a picture is shown (else the placeholder).
    bool hasImage() const;
    QSize sizeHint() const override { return QSize(int(m_options.size), int(m_options.size)); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    Options m_options;
    QImage m_scaled;
    SquareButton* m_remove;
};

// A dashed tile with a camera-plus icon and "Agregar fotos".
class AddPhotoTile : public Control {
    Q_OBJECT
public:
    AddPhotoTile(std::function<void()> onAdd, qreal size = 96, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> m_onAdd;
    qreal m_size;
};

} // namespace zo::ui
