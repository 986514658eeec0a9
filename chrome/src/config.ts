// Build-time configuration of the chrome. Kept in one mutable object so tests can point the
// helpers at another origin in-process.

export const config = {
  /** The Vessaro service's web origin: searches, predictions and the personal pages. */
  serviceOrigin: 'https://vessaro.com',
};
