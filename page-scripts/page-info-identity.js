// Copies the identity a service page publishes into a plain object of plain values, so that a
// getter that throws or a toJSON hook cannot spoil the answer, and cuts every text to a bound
// before anything is serialised. The shell checks every member's type again and rebuilds the
// identity itself.
(value) => {
    'use strict';
    const MAX_TEXT = 2048;
    const MAX_AVATAR_URL = 65536;
    const MAX_AGENDA_TEXT = 512;
    const MAX_AGENDA_ITEMS = 200;
    const take = (from, to, key, maxText) => {
        try {
            const v = from[key];
            if (typeof v === 'string') {
                to[key] = v.length > maxText ? v.slice(0, maxText) : v;
            } else if (typeof v === 'boolean' || typeof v === 'number') {
                to[key] = v;
            }
        } catch (ignored) {
            // The member counts as absent.
        }
    };
    const copy = Object.create(null);
    for (const key of ['signedIn', 'name', 'mood', 'mode', 'email', 'phone', 'addressLine1',
        'addressLine2', 'city', 'region', 'postalCode', 'country', 'organization',
        'sessionToken']) {
        take(value, copy, key, MAX_TEXT);
    }
    take(value, copy, 'avatarUrl', MAX_AVATAR_URL);
    try {
        const agenda = value.agenda;
        if (Array.isArray(agenda)) {
            const items = [];
            const count = Math.min(agenda.length, MAX_AGENDA_ITEMS);
            for (let i = 0; i < count; i += 1) {
                const entry = agenda[i];
                if (entry === null || typeof entry !== 'object') {
                    continue;
                }
                const item = Object.create(null);
                for (const key of ['title', 'startsAt', 'endsAt', 'location', 'allDay']) {
                    take(entry, item, key, MAX_AGENDA_TEXT);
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
