import { describe, expect, it } from 'vitest';

import { idFactory } from './ids';

describe('idFactory', () => {
  it('joins the prefix, the base-36 time and a counter that starts at 1', () => {
    const next = idFactory('t', () => 1_700_000_000_000);
    expect([next(), next(), next()]).toEqual(['tloyw3v281', 'tloyw3v282', 'tloyw3v283']);
  });

  it('keeps a separate counter per factory', () => {
    const tabs = idFactory('t', () => 35);
    const groups = idFactory('g', () => 35);
    tabs();
    expect([tabs(), groups()]).toEqual(['tz2', 'gz1']);
  });
});
