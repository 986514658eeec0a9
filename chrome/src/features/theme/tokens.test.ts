import { describe, expect, it } from 'vitest';

import { moodById, MOODS, type MoodId, type ThemeMode } from './moods';
import { onAccentText, overscrollColor, themeTokens, TOKEN_NAMES } from './tokens';

const mood = (id: MoodId) => moodById(id)!;

describe('onAccentText', () => {
  it.each([
    ['#fdba74', '#0f172a'],
    ['#2a53cd', '#ffffff'],
    ['#99d8e9', '#0f172a'],
    ['#7c3aed', '#ffffff'],
    ['ffffff', '#0f172a'],
    ['#FFF', '#ffffff'],
    ['#12345g', '#ffffff'],
    ['', '#ffffff'],
  ])('text on %j is %s', (accent, text) => {
    expect(onAccentText(accent)).toBe(text);
  });
});

describe('themeTokens', () => {
  it('sets every token in order', () => {
    expect(Object.keys(themeTokens('light', MOODS[0]!))).toEqual([...TOKEN_NAMES]);
  });

  it.each([
    [
      'light',
      'vessaro',
      {
        '--page': '#ffffff',
        '--chrome-bg': '#f1f5f9',
        '--chrome-fg': '#0f172a',
        '--chrome-fg2': '#475569',
        '--accent': '#2a53cd',
        '--on-cta': '#ffffff',
      },
    ],
    [
      'dark',
      'vessaro',
      {
        '--page': '#111827',
        '--chrome-bg': '#1f2937',
        '--chrome-fg': '#f9fafb',
        '--chrome-fg2': '#d1d5db',
        '--accent': '#99d8e9',
        '--on-cta': '#0f172a',
      },
    ],
    ['dark', 'sunset', { '--cta': '#fdba74', '--on-cta': '#0f172a', '--danger': '#f87171' }],
    [
      'light',
      'space',
      {
        '--page': '#f7f4ff',
        '--fg': '#0f172a',
        '--chrome-bg': 'linear-gradient(135deg, #1a0040 0%, #3d0d70 35%, #0d0845 70%, #001a3d 100%)',
        '--chrome-fg': '#f9fafb',
        '--chrome-fg2': '#e5e7eb',
      },
    ],
    [
      'dark',
      'space',
      {
        '--page': '#06000d',
        '--chrome-bg': 'linear-gradient(135deg, #050008 0%, #150020 35%, #030512 70%, #000510 100%)',
        '--chrome-fg': '#f9fafb',
        '--chrome-fg2': '#e5e7eb',
      },
    ],
  ] as const)('%s mode with the %s mood', (mode, id, expected) => {
    expect(themeTokens(mode, mood(id))).toMatchObject(expected);
  });
});

describe('overscrollColor', () => {
  it.each([
    ['light', 'vessaro', '#f1f5f9'],
    ['dark', 'vessaro', '#1f2937'],
    ['light', 'space', '#1a0040'],
    ['dark', 'space', '#050008'],
    ['light', 'reef', '#f1f5f9'],
    ['dark', 'orchid', '#1f2937'],
  ] as [ThemeMode, MoodId, string][])('%s mode with the %s mood gives %s', (mode, id, color) => {
    expect(overscrollColor(mode, mood(id))).toBe(color);
  });
});
