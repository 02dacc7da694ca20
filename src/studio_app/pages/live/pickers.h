// The two pickers of the scenes panel, which the bottom bar reuses: which screen or window
// to share, and which product to show.
#pragma once

#include "media/types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace zo {

// A product as the picker lists it.
struct PickerProduct {
    QString id;
    QString listingTitle; // what the search looks in
    QString title;        // shown: catalogue title, else the listing's, else "Producto"
    QString price;        // formatted, or empty
    QString imageUrl;
    bool onScreen = false;    // pinned or queued: marked "En pantalla"
    QString mark;             // another mark in its place ("Elegido"); empty: as onScreen says
    bool highlighted = false; // the one already chosen
};

namespace picker {
// The products whose listing title holds the search text, ignoring case, in their order.
QList<PickerProduct> matching(const QList<PickerProduct>& products, const QString& search);
// Screens first, then windows with a name; split for the two sections.
struct Split {
    QList<media::CaptureSource> screens;
    QList<media::CaptureSource> windows;
};
Split split(const QList<media::CaptureSource>& sources);
} // namespace picker

// "Compartir pantalla": the sources as tiles; the tapped one, or none.
QCoro::Task<std::optional<media::CaptureSource>> pickScreen(QWidget* context,
                                                            QList<media::CaptureSource> sources);

// A product chosen from the list; none when closed.
QCoro::Task<std::optional<QString>> pickProduct(QWidget* context, QList<PickerProduct> products,
                                                QString title, QString line = {}, int width = 560);

} // namespace zo
