// The same reply decoded by V8: JSON.parse plus mapping each row into a plain record, as
// the studio maps rows into StudioOrder. Prints the median of the runs in milliseconds.
'use strict';
const fs = require('fs');
const [file, runs] = [process.argv[2], Number(process.argv[3] || 30)];
const text = fs.readFileSync(file, 'utf8');
const mapOrder = (r) => {
    const b = r.buyer || {};
    return {
        id: String(r.id), number: String(r.number ?? ''), liveSessionId: r.live_session_id ?? null,
        status: r.status ?? '', deliveryMode: r.delivery_mode ?? '',
        placedAt: new Date(r.placed_at), subtotal: BigInt(r.subtotal_minor ?? 0),
        shipping: r.shipping_minor == null ? null : BigInt(r.shipping_minor),
        total: r.total_minor == null ? null : BigInt(r.total_minor), currency: r.currency,
        shared: r.shared === true, payment: r.payment ?? 'unpaid',
        buyer: {name: b.name, username: b.username ?? null, avatarUrl: b.avatar_url ?? null},
        recipient: b.recipient ?? null, phone: b.phone ?? null, city: b.city ?? null,
        zone: b.zone ?? null, address: b.address ?? null, reference: b.reference ?? null,
        note: r.note ?? null, trackingNumber: r.tracking_number ?? null,
        trackingUrl: r.tracking_url ?? null,
        items: (Array.isArray(r.items) ? r.items : []).map((i) => ({
            title: i.title ?? '',
            variant: Object.values(i.attributes || {}).map(String).filter((v) => v.trim()).join(' - '),
            quantity: Math.trunc(i.quantity ?? 1), unitPrice: BigInt(i.unit_minor ?? 0),
            imagePath: i.image_path ?? null})),
        history: (Array.isArray(r.history) ? r.history : []).map((h) => ({to: h.to ?? '', at: new Date(h.at)})),
    };
};
const times = [];
let kept = 0;
for (let i = 0; i < runs; ++i) {
    const t0 = process.hrtime.bigint();
    const rows = JSON.parse(text);
    const orders = Array.isArray(rows) ? rows.map(mapOrder) : [];
    kept += orders.length;
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({median_ms: times[Math.floor(times.length / 2)], rows: kept / runs}));
