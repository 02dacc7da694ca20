/*
 * Works out the texts of the viewer overlay from its arguments alone, keeping no state and drawing
 * nothing.
 */
#include "viewer_overlay_model.h"

namespace zo::overlay {

QList<Bubble> bubbles(bool onAir, const QList<LiveMessage>& chat, const QString& storeName) {
    if (!onAir) {
        const QString sample = QObject::tr("Ejemplo");
        return {{sample, QObject::tr("¿Tenés talle 40?")},
                {sample, QObject::tr("¡Qué lindo! ¿Hacen envíos?")}};
    }
    QList<Bubble> shown;
    // Starts at index 2, or at the last message of a shorter chat: messages 0 to 4 give 2, 1, 0.
    // An empty chat starts at -1 and gives no bubbles.
    for (qsizetype i = std::min<qsizetype>(chat.size(), 3) - 1; i >= 0; --i) {
        const LiveMessage& m = chat.at(i);
        shown.append({m.isSeller ? storeName : m.authorName, m.body});
    }
    return shown;
}

QString avatarLetter(const QString& storeName) {
    const QString name = storeName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Z");
    // A letter outside the basic plane takes two UTF-16 units.
    return name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

} // namespace zo::overlay
