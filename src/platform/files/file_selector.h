// Asks the seller for files with the desktop's own dialogs (the desktop portal's where the
// desktop offers one). Published by the file-selector plug-in under kFileSelectorService as
// a FileSelector*. Reading and writing the chosen files is the caller's business.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace zolvo::platform {

inline constexpr char kFileSelectorService[] = "zolvo.file_selector";

// One line of the dialog's type list, for example {"Hojas de cálculo CSV", {"*.csv"}}.
struct FileTypeFilter {
    QString label{};
    QStringList patterns{};
};

// Every field has a default, so that `{.title = ..., .filters = ...}` names only what it sets
// (warnings are errors here).
struct FileRequest {
    QString title{};
    QList<FileTypeFilter> filters{};
    // Save dialogs: the name proposed for the new file.
    QString suggestedName{};
    // Where the dialog opens; empty: the seller's documents folder.
    QString folder{};
    // The confirm button's text ("Usar este logo"); empty: the desktop's own.
    QString acceptLabel{};
};

class FileSelector {
public:
    using Picked = std::function<void(const QStringList& paths)>;

    virtual ~FileSelector() = default;
    // Each shows its dialog over `parent` without blocking the event loop and calls `done`
    // once, on the UI thread, with the chosen paths: none when the seller cancelled, one for
    // openFile and saveFile. When `parent` goes away first, `done` is never called.
    virtual void openFile(QWidget* parent, const FileRequest& request, Picked done) = 0;
    virtual void openFiles(QWidget* parent, const FileRequest& request, Picked done) = 0;
    virtual void saveFile(QWidget* parent, const FileRequest& request, Picked done) = 0;
};

} // namespace zolvo::platform
