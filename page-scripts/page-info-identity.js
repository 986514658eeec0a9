// Copies the identity a service page publishes into a plain object of plain values, so that a
// getter that throws or a toJSON hook cannot spoil the answer. The shell checks every member's
// type again and rebuilds the identity itself.
(value) => {
    'use strict';
    const copy = Object.create(null);
    const plain = (v) => typeof v === 'string' || typeof v === 'boolean' || typeof v === 'number';
    const take = (from, to, key) => {
        try {
            const v = from[key];
            if (plain(v)) {
                to[key] = v;
            }
        } catch (ignored) {
            // The member counts as absent.
        }
    };
    for (const key of ['signedIn', 'name', 'avatarUrl', 'mood', 'mode', 'email', 'phone',
        'addressLine1', 'addressLine2', 'city', 'region', 'postalCode', 'country',
        'organization', 'sessionToken']) {
        take(value, copy, key);
    }
    try {
        const agenda = value.agenda;
        if (Array.isArray(agenda)) {
            const items = [];
            const count = Math.min(agenda.length, 500);
            for (let i = 0; i < count; i += 1) {
                const entry = agenda[i];
                if (entry === null || typeof entry !== 'object') {
                    continue;
                }
                const item = Object.create(null);
                for (const key of ['title', 'startsAt', 'endsAt', 'location', 'allDay']) {
                    take(entry, item, key);
                }
                items.push(item);
            }
            copy.agenda = items;
        }
    } catch (ignored) {
        // No agenda.
    }
    return copy;
}
