// The column beside the products grid: the selected product in full, with its gallery, tags
// edited in place, prices, live figures, the live button and the product's actions. It holds
// no product data of its own: the page gives it the product and its actions and reloads the
// product after any change.
#pragma once

#include "data/studio_product.h"

#include <QCoroTask>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace zo {

class LiveButton;
class StudioHub;

struct DetailActions {
    std::function<void()> close;
    std::function<QCoro::Task<>()> toggleFeatured;
    std::function<void()> edit;
    std::function<void()> offer;
    std::function<void()> archive;
    // Takes the whole new list; completes when the page has saved and reloaded.
    std::function<QCoro::Task<>(QStringList tags)> replaceTags;
};

class ProductDetailPanel : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxTags = 6;
    static constexpr int kMaxTagLength = 24;

    ProductDetailPanel(StudioHub& hub, StudioProduct product, DetailActions actions, int width,
                       QWidget* parent = nullptr);

    // The same product after a reload: redrawn when it changed; the photo index goes back to
    // the first photo when the list became shorter.
    void setProduct(StudioProduct product);
    const StudioProduct& product() const { return m_product; }

    int selectedPhoto() const { return m_photo; }
    void selectPhoto(int index);
    // The thumbnails listed: indices of photos, and -1 for the "+N" tile.
    QList<int> thumbnails() const;
    void showAllThumbnails();

    // Asks for a new tag and adds it (refusing a seventh and a duplicate).
    QCoro::Task<> addTag();
    QCoro::Task<> removeTag(QString tag);
    bool tagsBusy() const { return m_tagsBusy; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuild();
    QWidget* header();
    QWidget* gallery();
    QWidget* tags();
    QWidget* prices();
    QWidget* figures();
    QWidget* actionsBlock();
    qreal buttonTextSize() const;

    StudioHub* m_hub;
    StudioProduct m_product;
    DetailActions m_actions;
    int m_width;
    int m_photo = 0;
    bool m_allThumbnails = false;
    bool m_featuring = false;
    bool m_tagsBusy = false;
    QWidget* m_content = nullptr;
};

} // namespace zo
