/*
 * Turns chat state and records into the Spanish strings and small decisions that the chat widgets
 * show. The functions hold no mutable state: each result depends on the arguments and, for worded
 * text, on the translator installed at that moment. Filters pass through a label for people and a
 * key for code, and the list of views is what ties a key back to its filter. The two lists of
 * canned texts are built on first use and then shared by reference.
 */
#include "chat_texts.h"

#include "ui/format/format.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace zo::chattext {

namespace {
// Free functions have no QObject context, so this supplies "ChatTexts"; translations must be filed
// under that same context to be found.
QString tr(const char* text) {
    return QCoreApplication::translate("ChatTexts", text);
}
} // namespace

QList<ChatView> views() {
    return {ChatView::recent, ChatView::oldest, ChatView::questions, ChatView::buyers,
            ChatView::members};
}

QString viewLabel(ChatView view) {
    switch (view) {
    case ChatView::recent:
        return tr("Más recientes");
    case ChatView::oldest:
        return tr("Más antiguos");
    case ChatView::questions:
        return tr("Solo preguntas");
    case ChatView::buyers:
        return tr("Solo compradores");
    case ChatView::members:
        return tr("Solo miembros");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new filter lacks a label.
    return {};
}

QString viewKey(ChatView view) {
    switch (view) {
    case ChatView::recent:
        return QStringLiteral("recent");
    case ChatView::oldest:
        return QStringLiteral("oldest");
    case ChatView::questions:
        return QStringLiteral("questions");
    case ChatView::buyers:
        return QStringLiteral("buyers");
    case ChatView::members:
        return QStringLiteral("members");
    }
    return {};
}

// Tries the key of each filter in views(), so a filter left out there cannot be found by key. The
// match is exact and case-sensitive; an unknown key gives nullopt.
std::optional<ChatView> viewOfKey(const QString& key) {
    for (ChatView v : views()) {
        if (viewKey(v) == key)
            return v;
    }
    return std::nullopt;
}

bool anchoredAtBottom(ChatView view) {
    return view != ChatView::oldest;
}

QString count(qint64 n, const QString& singular, const QString& plural) {
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

QString replyText(const ChatLine& line) {
    QString name = line.author.username.value_or(QString());
    // A missing user name and an empty one both fall back to the display name: "Ana María" becomes
    // "@AnaMaría ".
    if (name.isEmpty()) {
        name = line.author.name;
        name.remove(QRegularExpression(QStringLiteral("\\s")));
    }
    return QLatin1Char('@') + name + QLatin1Char(' ');
}

// Matches come out left to right without overlapping, with positions in UTF-16 units of `body`.
// "Hola @ana, talla M a Bs. 150" gives {5, 4, mention}, {11, 7} and {21, 7}.
QList<Highlight> highlights(const QString& body) {
    static const QRegularExpression pattern(
        QStringLiteral("(@[\\wÀ-ÿ.]+)|((?:talla|talle|número|numero|modelo|color)\\s+[\\wÀ-ÿ]+|"
                       "(?:Bs\\.?|\\$)\\s?\\d[\\d.,]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QList<Highlight> out;
    auto it = pattern.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue;
        // Group 1 is the mention branch; its length is 0 when the detail branch matched.
        out.append({m.capturedStart(), m.capturedLength(), m.capturedLength(1) > 0});
    }
    return out;
}

ComposerState composerState(bool onAir, bool canSend) {
    // Being able to send wins over `onAir`, which only chooses between the two states that cannot
    // write.
    if (canSend)
        return ComposerState::ready;
    return onAir ? ComposerState::loading : ComposerState::offAir;
}

QString composerHint(ComposerState state) {
    switch (state) {
    case ComposerState::ready:
        return tr("Escribe un mensaje...");
    case ComposerState::loading:
        return tr("Cargando el chat del vivo…");
    case ComposerState::offAir:
        return tr("Salí en vivo para escribir en el chat");
    }
    return {};
}

EmptyText emptyText(ChatView view, bool canSend, bool tab) {
    if (view == ChatView::recent || view == ChatView::oldest) {
        if (!canSend)
            return {tr("Este vivo no tuvo mensajes"), {}};
        return {tr("Todavía no hay mensajes"),
                tab ? tr("Saludá a quienes van entrando: los mensajes aparecen acá al instante.")
                    : tr("Saludá a quienes van entrando: un mensaje fijado con envíos y formas "
                         "de pago ayuda a arrancar.")};
    }
    // Here `canSend` and `tab` play no part: a filter without rows reads the same during and after
    // the live.
    return {tr("Nada con este filtro"),
            tr("Cuando lleguen mensajes que coincidan con «") + viewLabel(view) +
                tr("» aparecen acá."),
            true};
}

QString chatStatusLine(bool canSend, qint64 online, const QString& title) {
    // The title is used only once writing is over; while it is possible, just the online count is
    // shown.
    if (canSend)
        return QLatin1Char('(') + ui::compact(online) + tr(" en línea)");
    QString line = QStringLiteral("· ");
    if (!title.isEmpty())
        line += QStringLiteral("«") + title + QStringLiteral("» · ");
    return line + tr("vivo terminado");
}

QString eventText(const ActivityItem& item) {
    // Any kind other than "liked" reads as a join, "purchased" included; activityText is the one
    // that words purchases.
    return item.kind == QStringLiteral("liked") ? tr("Le dio me gusta al vivo")
                                                : tr("Acaba de unirse al vivo");
}

QString activityText(const ActivityItem& item) {
    if (item.kind == QStringLiteral("purchased"))
        return tr("compró ") + item.what.value_or(tr("un producto"));
    if (item.kind == QStringLiteral("liked"))
        return tr("dio me gusta al vivo");
    return tr("se unió al vivo");
}

const QStringList& quickReactions() {
    // Translated once, on the first call, so the translator must be installed before then; a later
    // language change does not alter this list.
    static const QStringList list{QStringLiteral("🔥🔥🔥"),
                                  QStringLiteral("👏👏👏"),
                                  QStringLiteral("❤️❤️❤️"),
                                  QStringLiteral("🎉🎉🎉"),
                                  QStringLiteral("🙌"),
                                  QStringLiteral("😍"),
                                  tr("¡Bienvenidos! 👋"),
                                  tr("¡Gracias por estar! 💜"),
                                  tr("¡Últimas unidades! ⏳"),
                                  tr("¡Oferta especial! 🏷️"),
                                  tr("¡Ya volvemos! ⏸️"),
                                  tr("¡Envíos a todo el país! 🚚")};
    return list;
}

const QStringList& emojis() {
    // The lambda runs once, on the first call, and later calls return the same list, so callers
    // may keep the reference.
    static const QStringList list = [] {
        QStringList out;
        for (const char* e :
             {"😀", "😂",    "😍", "🥰",   "😎", "🤩", "😉",      "😊",       "🙏",
              "👏", "🙌",    "👍", "👋",      "💪", "🔥",    "❤️", "💜",       "✨",
              "🎉", "🥳", "✅", "⭐",      "💯", "🎁",    "🛒",   "🛍️", "🏷️",
              "💸", "🚚",    "📦", "⬇️", "👉", "⏳",    "⚡",      "👟",       "📍"})
            out << QString::fromUtf8(e);
        return out;
    }();
    return list;
}

QString productOnlyText() {
    return tr("¡Miren este producto! ⬇️");
}

} // namespace zo::chattext
