// The CSS custom properties of a mode and mood, and the colours derived from them.

import { LIGHT_ON_DARK, PALETTES, type Mood, type ThemeMode } from './moods';

export const TOKEN_NAMES = [
  '--page',
  '--card',
  '--section',
  '--popup',
  '--input',
  '--fg',
  '--fg2',
  '--fg3',
  '--accent',
  '--stroke',
  '--cta',
  '--on-cta',
  '--danger',
  '--chrome-bg',
  '--chrome-fg',
  '--chrome-fg2',
] as const;

export type TokenName = (typeof TOKEN_NAMES)[number];
export type ThemeTokens = Record<TokenName, string>;

/** Readable text on a background colour given as "#rrggbb": dark on light colours, else white. */
export function onAccentText(color: string): string {
  const hex = color.startsWith('#') ? color.slice(1) : color;
  if (!/^[0-9a-f]{6}$/i.test(hex)) {
    return '#ffffff';
  }
  const [r, g, b] = [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
  return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255 > 0.6 ? '#0f172a' : '#ffffff';
}

export function accentOf(mode: ThemeMode, mood: Mood): string {
  return mode === 'light' ? mood.accentLight : mood.accentDark;
}

/** Whether the chrome bar is drawn dark (dark mode, or a mood with a dark chrome). */
export function chromeIsDark(mode: ThemeMode, mood: Mood): boolean {
  return mode === 'dark' || mood[mode]?.chromeDark === true;
}

export function themeTokens(mode: ThemeMode, mood: Mood): ThemeTokens {
  const palette = PALETTES[mode];
  const override = mood[mode];
  const accent = accentOf(mode, mood);
  return {
    '--page': override?.page ?? palette.page,
    '--card': palette.card,
    '--section': palette.section,
    '--popup': palette.popup,
    '--input': palette.input,
    '--fg': palette.fg,
    '--fg2': palette.fg2,
    '--fg3': palette.fg3,
    '--accent': accent,
    '--stroke': palette.stroke,
    '--cta': accent,
    '--on-cta': onAccentText(accent),
    '--danger': palette.danger,
    '--chrome-bg': override?.chrome ?? palette.card,
    '--chrome-fg': override?.chromeDark ? LIGHT_ON_DARK.fg : palette.fg,
    '--chrome-fg2': override?.chromeDark ? LIGHT_ON_DARK.fg2 : palette.fg2,
  };
}

/** The colour the shell shows behind a page scrolled past its edge. */
export function overscrollColor(mode: ThemeMode, mood: Mood): string {
  const fromChrome = mood[mode]?.chrome.match(/#[0-9a-f]{6}/i)?.[0];
  return fromChrome ?? PALETTES[mode].card;
}
