/*
 * Decides whether a buyer's message enters a live's chat, and stores it either way.
 * postBuyerMessage checks the session and the buyer, asks restrictionOf for a block or mute, then
 * gathers the recent history and the store's settings into a FilterInput for filter, which does no
 * database work itself. Messages that pass go to live_messages, and the others go to
 * stopped_messages with the name of their stop. The text checks compare through fold where accents
 * and capitals must not matter. The rate and repeat limits read live_messages alone, so a stopped
 * message does not count towards them.
 */
#include "chat.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace devserver::chat {

namespace {

constexpr qint64 kRateWindowMs = 10'000;
constexpr int kRateMax = 5;
constexpr qint64 kRepeatWindowMs = 120'000;
constexpr int kShoutingLetters = 12;

// Neither a letter nor a digit on either side: a whole word.
const QString kBefore = u"(?<![\\p{L}\\p{N}_])"_s;
// An underscore counts as part of a word too, so "_ig_" does not contain the whole word "ig".
const QString kAfter = u"(?![\\p{L}\\p{N}_])"_s;

// The Unicode option makes \d and \s cover digits and spaces beyond ASCII, and \p{L} in the
// patterns covers accented letters.
QRegularExpression pattern(const QString& source) {
    return QRegularExpression(source, QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption);
}

// Lower case without accents and with single spaces, for comparing what people type.
QString fold(const QString& text) {
    // Decomposing splits an accented letter into its base and a mark, and the loop drops the mark:
    // "  Wásap  YA" becomes "wasap ya". For the same reason "ñ" compares equal to "n".
    const QString decomposed = text.simplified().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

} // namespace

QString stopName(Stop stop) {
    // In the order of the enumeration.
    static const QStringList names = {
        {},        u"blocked"_s,  u"muted"_s,    u"contact"_s, u"blocked_word"_s,
        u"rate"_s, u"repeated"_s, u"shouting"_s, u"link"_s};
    // The enumerator's number is the index, so a new Stop needs its name at the same place in the
    // list. A number outside the list gives an empty string.
    return names.value(int(stop));
}

bool hasContactData(const QString& text) {
    // A phone: eight digits or more, spaces, dots, dashes and brackets between them allowed.
    static const QRegularExpression phone = pattern(u"\\+?\\(?\\d(?:[\\s.\\-()]{0,2}\\d){7,}"_s);
    static const QRegularExpression email =
        pattern(u"[\\p{L}\\p{N}._%+\\-]+@[\\p{L}\\p{N}\\-]+(?:\\.[\\p{L}\\p{N}\\-]+)+"_s);
    // A social handle: "@" and three or more name characters, not part of an e-mail.
    static const QRegularExpression handle = pattern(kBefore + u"@[\\p{L}\\p{N}_.]{3,}"_s);
    static const QRegularExpression apps =
        pattern(kBefore +
                u"(?:whats\\s?app|wasap|guasap|wsp|wpp|telegram|instagram|insta|ig|facebook|"
                "face|fb|tik\\s?tok|messenger|signal|snapchat|twitter)"_s +
                kAfter);
    // The app names are written without accents, so they are searched in the folded text; the
    // other patterns read the text as typed. "+591 7-123-4567" has eleven digits and matches as a
    // phone, while "1.250.000" has seven and does not.
    return phone.match(text).hasMatch() || email.match(text).hasMatch() ||
           handle.match(text).hasMatch() || apps.match(fold(text)).hasMatch();
}

bool hasLink(const QString& text) {
    static const QRegularExpression link =
        pattern(u"https?://|"_s + kBefore + u"www\\.|\\.(?:com|net|bo)"_s + kAfter);
    return link.match(text).hasMatch();
}

bool isShouting(const QString& text) {
    int letters = 0;
    for (const QChar c : text) {
        if (!c.isLetter())
            continue;
        // One letter that is not a capital settles it. Digits, spaces and signs are skipped, so
        // "QUIERO COMPRAR 2" counts 13 letters and is shouting.
        if (!c.isUpper())
            return false;
        ++letters;
    }
    return letters >= kShoutingLetters;
}

QString blockedWordIn(const QString& text, const QStringList& words) {
    const QString folded = fold(text);
    for (const QString& word : words) {
        const QString w = fold(word);
        // A word that folds to nothing would leave only the two boundary checks, which can match
        // between punctuation marks.
        if (w.isEmpty())
            continue;
        if (pattern(kBefore + QRegularExpression::escape(w) + kAfter).match(folded).hasMatch())
            return word;
    }
    return {};
}

// The first check that hits gives the reason, so their order matters when a message breaks several
// rules. Contact data, blocked words and the rate apply even with moderation off. recentMessages
// leaves out the message being judged, so five earlier ones stop the sixth.
Stop filter(const FilterInput& in) {
    if (hasContactData(in.body))
        return Stop::contact;
    if (!blockedWordIn(in.body, in.blockedWords).isEmpty())
        return Stop::blockedWord;
    if (in.recentMessages >= kRateMax)
        return Stop::rate;
    if (!in.moderation)
        return Stop::none;
    if (in.repeated)
        return Stop::repeated;
    if (isShouting(in.body))
        return Stop::shouting;
    if (hasLink(in.body))
        return Stop::link;
    return Stop::none;
}

Stop restrictionOf(Backend& b, const QString& storeId, const QString& buyerId) {
    const Row r = b.db.one("SELECT kind, until FROM chat_restrictions WHERE store_id = ? AND "
                           "buyer_id = ?",
                           {storeId, buyerId});
    if (r.isEmpty())
        return Stop::none;
    if (r.value(u"kind"_s).toString() == "blocked"_L1)
        return Stop::blocked;
    const QVariant until = r.value(u"until"_s);
    // A mute without an end lasts until its row changes; one with an end is over at that very
    // millisecond.
    return until.isNull() || until.toLongLong() > b.clock.nowMs() ? Stop::muted : Stop::none;
}

bool mayMakeOffers(Backend& b, const QString& storeId, const QString& buyerId) {
    return restrictionOf(b, storeId, buyerId) != Stop::blocked;
}

bool moderationMode(Backend& b, const QString& storeId) {
    const QVariant on =
        b.db.scalar("SELECT moderation_mode FROM chat_settings WHERE store_id = ?", {storeId});
    // A store without a stored setting is moderated.
    return on.isNull() || on.toLongLong() != 0;
}

Posted postBuyerMessage(Backend& b, const QString& sessionId, const QString& buyerId,
                        const QString& body) {
    const Row session =
        b.db.one("SELECT store_id, status FROM live_sessions WHERE id = ?", {sessionId});
    if (session.isEmpty())
        refuse(404, u"No encontramos ese vivo."_s, codes::notFound);
    if (session.value(u"status"_s).toString() != "live"_L1)
        refuse(409, u"Este vivo no está al aire."_s, codes::conflict, u"live_not_on_air"_s);
    const Row buyer = b.db.one("SELECT display_name FROM buyers WHERE id = ?", {buyerId});
    if (buyer.isEmpty())
        refuse(404, u"No encontramos a ese comprador."_s, codes::notFound);
    const QString text = body.trimmed();
    if (text.isEmpty())
        refuse(400, u"El mensaje está vacío."_s, codes::invalidParameter);

    const QString storeId = session.value(u"store_id"_s).toString();
    const qint64 now = b.clock.nowMs();
    Posted out;
    // A restricted buyer's message skips the filters and is recorded with the restriction as its
    // reason.
    out.stop = restrictionOf(b, storeId, buyerId);
    if (out.stop == Stop::none) {
        FilterInput in;
        in.body = text;
        in.moderation = moderationMode(b, storeId);
        for (const Row& w :
             b.db.select("SELECT word FROM blocked_words WHERE store_id = ?", {storeId}))
            in.blockedWords.append(w.value(u"word"_s).toString());
        // A message exactly 10 seconds old no longer counts here, while one exactly 2 minutes old
        // still counts as a repeat below.
        in.recentMessages = b.db.scalar("SELECT COUNT(*) FROM live_messages WHERE session_id = ? "
                                        "AND buyer_id = ? AND created_at > ?",
                                        {sessionId, buyerId, now - kRateWindowMs})
                                .toInt();
        // Comparing folded texts makes "Hola  YA" a repeat of "holá ya".
        const QString folded = fold(text);
        for (const Row& m : b.db.select("SELECT body FROM live_messages WHERE session_id = ? AND "
                                        "buyer_id = ? AND created_at >= ?",
                                        {sessionId, buyerId, now - kRepeatWindowMs}))
            in.repeated = in.repeated || fold(m.value(u"body"_s).toString()) == folded;
        out.stop = filter(in);
    }
    if (out.stop != Stop::none) {
        b.db.exec("INSERT INTO stopped_messages (session_id, buyer_id, body, reason, created_at) "
                  "VALUES (?, ?, ?, ?, ?)",
                  {sessionId, buyerId, text, stopName(out.stop), now});
        return out;
    }
    b.db.exec("INSERT INTO live_messages (session_id, buyer_id, author_name, is_seller, body, "
              "created_at) VALUES (?, ?, ?, 0, ?, ?)",
              {sessionId, buyerId, buyer.value(u"display_name"_s), text, now});
    // This must directly follow the insert on the same connection, since another insert would
    // change the row id it returns.
    out.id = b.db.scalar("SELECT last_insert_rowid()").toLongLong();
    return out;
}

void recordActivity(Backend& b, const QString& sessionId, const QString& buyerId,
                    const QString& kind, const QString& what) {
    // offers::board and offers::buyerCard read these rows to tell who is watching and how many
    // lives a buyer attended.
    b.db.exec(
        "INSERT INTO live_activity (session_id, buyer_id, kind, what, created_at) VALUES "
        "(?, ?, ?, ?, ?)",
        {sessionId, buyerId, kind, what.isEmpty() ? QVariant() : QVariant(what), b.clock.nowMs()});
}

} // namespace devserver::chat
