// The stand-in's switches: how it misbehaves on purpose. Tests and developers set them with
// POST /__stand-in/switches; POST /__stand-in/reset puts them (and every store) back.

const CHOICES = {
  // Password and Google sign-in at the Authentication emulator's REST paths.
  signIn: ['ok', 'throttle', 'drop-next', 'fail'],
  // Refuse an email address whose domain has no dot as INVALID_EMAIL.
  strictEmail: [true, false],
  // Password-reset mails (accounts:sendOobCode).
  passwordReset: ['ok', 'throttle', 'fail'],
  // Firestore REST: answering, 503, or never answering.
  firestore: ['up', 'down', 'hang'],
  // The callables: answering, or failing with INTERNAL.
  callables: ['ok', 'fail'],
  // Google's token endpoint: JSON, JSON without an ID token, an HTML page, an empty body, or a
  // server failure.
  token: ['ok', 'no-id-token', 'html', 'empty', 'fail'],
  // Google's chooser: the state handed back as it came, or a different one.
  chooser: ['ok', 'wrong-state'],
};

const DEFAULTS = {
  signIn: 'ok',
  strictEmail: true,
  passwordReset: 'ok',
  firestore: 'up',
  callables: 'ok',
  token: 'ok',
  chooser: 'ok',
};

export const switches = { ...DEFAULTS };

export function resetSwitches() {
  Object.assign(switches, DEFAULTS);
}

/** Applies the named switches; returns an error text for an unknown name or value. */
export function setSwitches(values) {
  if (!values || typeof values !== 'object' || Array.isArray(values)) {
    return 'expected a JSON object of switches';
  }
  for (const [name, value] of Object.entries(values)) {
    if (!Object.hasOwn(CHOICES, name)) {
      return `unknown switch ${JSON.stringify(name.slice(0, 100))}`;
    }
    if (!CHOICES[name].includes(value)) {
      return `${name} takes one of ${JSON.stringify(CHOICES[name])}`;
    }
  }
  Object.assign(switches, values);
  return null;
}

export function switchChoices() {
  return CHOICES;
}
