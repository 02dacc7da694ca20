// What the chat screens write and decide without widgets: the filters' labels, the count
// lines of the tools, the reply text, the highlighted parts of the store's own lines, the
// composer's hint, the empty states and the activity lines.
#pragma once

#include "data/chat_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace zo::chattext {

// The filters in the order the drop-down offers them.
QList<ChatView> views();
// "Más recientes", "Más antiguos", "Solo preguntas", "Solo compradores", "Solo miembros".
QString viewLabel(ChatView view);
// The filter's key in code ("recent" ... "members").
QString viewKey(ChatView view);
std::optional<ChatView> viewOfKey(const QString& key);
// Every filter keeps its newest row in sight at the bottom, except `oldest`, which starts
// at the top.
bool anchoredAtBottom(ChatView view);

// "1 palabra", "0 palabras", "3 palabras": the singular only for exactly one.
QString count(qint64 n, const QString& singular, const QString& plural);

// "@" + the author's user name + " "; without one, the name with every space taken out.
QString replyText(const ChatLine& line);

// A part of a store's line drawn apart: a mention ("@ana") or a detail (a size, number,
// model, colour or price).
struct Highlight {
    qsizetype start = 0;
    qsizetype length = 0;
    bool mention = false;
    friend bool operator==(const Highlight&, const Highlight&) = default;
};
QList<Highlight> highlights(const QString& body);

// Where the composer stands: off air, on air while the feed is still on another session,
// or ready to write.
enum class ComposerState { offAir, loading, ready };
ComposerState composerState(bool onAir, bool canSend);
// "Salí en vivo para escribir en el chat", "Cargando el chat del vivo…", "Escribe un mensaje...".
QString composerHint(ComposerState state);

// The empty list: its title and hint (the hint may be empty).
struct EmptyText {
    QString title;
    QString hint;
    bool filtered = false; // a filter left nothing: drawn with a filter icon
};
// The Chat section's texts; the live tab words the on-air hint its own way (`tab`).
EmptyText emptyText(ChatView view, bool canSend, bool tab = false);

// The grey line after "Chat en vivo": "(1,2 mil en línea)" while writing is possible, else
// "· «title» · vivo terminado" (without the title part when it is empty).
QString chatStatusLine(bool canSend, qint64 online, const QString& title = {});

// An event row's text: "Le dio me gusta al vivo" or "Acaba de unirse al vivo".
QString eventText(const ActivityItem& item);
// An activity row's text: "compró …", "dio me gusta al vivo", "se unió al vivo".
QString activityText(const ActivityItem& item);

// The quick reactions and the emojis of the composer, in the order they are offered.
const QStringList& quickReactions();
const QStringList& emojis();
// The text sent when only a product is attached.
QString productOnlyText();

} // namespace zo::chattext
