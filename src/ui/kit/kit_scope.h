// What the kit's components take from the window they are shown in: the cache of pictures
// loaded over HTTP, how long toasts stay, where the flag images are and how failures are
// told to the seller. The application root attaches one with its settings; a window without
// one gets a scope of its own with the defaults the first time a component asks. Nothing
// global: each window has its own.
//
//   ui::KitScope::attach(root, {.toastDuration = 30s});         // a root (or a test's window)
//   QImage logo = ui::KitScope::of(this).images().image(url);   // a component
#pragma once

#include "ui/format/describe_error.h"

#include <QObject>
#include <QString>

#include <chrono>

class QWidget;

namespace zo::ui {

class NetImageCache;

struct KitOptions {
    // How long a toast stays.
    std::chrono::milliseconds toastDuration{4000};
    // Where flag images are looked up; empty: flags/ in the asset folder.
    QString flagDir{};
    // Turns the failures the kit cannot know into their neutral form; none: a std::exception
    // gives its what().
    FailureClassifier classifier{};
};

class KitScope : public QObject {
    Q_OBJECT
public:
    using Options = KitOptions;

    // Places a scope above root and everything under it (its dialogs and toasts included); a
    // scope already there takes the new options and keeps its pictures.
    static KitScope* attach(QWidget* root, Options options = {});
    // The nearest scope at or above widget, crossing into the window that owns a dialog and
    // into the root placed inside that window. Null when there is none.
    static KitScope* find(const QWidget* widget);
    // The nearest scope, or a new one with the defaults on widget's window.
    static KitScope& of(const QWidget* widget);

    const Options& options() const { return m_options; }
    NetImageCache& images() const { return *m_images; }
    std::chrono::milliseconds toastDuration() const { return m_options.toastDuration; }
    // The folder of the flag images.
    QString flagDir() const;
    // describeError with this scope's classifier.
    QString describe(const std::exception_ptr& failure) const;

private:
    KitScope(QWidget* root, Options options);

    Options m_options;
    NetImageCache* m_images;
};

} // namespace zo::ui
