// The colour moods and the light and dark palettes every chrome page is drawn with.

export type ThemeMode = 'light' | 'dark';

export interface MoodOverride {
  /** A CSS background for the chrome bar. */
  chrome: string;
  /** Whether that background is dark (the chrome text turns light). */
  chromeDark: boolean;
  /** The page background. */
  page: string;
}

export type MoodId = 'vessaro' | 'space' | 'reef' | 'sunset' | 'orchid';

export interface Mood {
  id: MoodId;
  label: string;
  accentLight: string;
  accentDark: string;
  light?: MoodOverride;
  dark?: MoodOverride;
}

/** In offering order; the first is the default. */
export const MOODS: readonly Mood[] = [
  { id: 'vessaro', label: 'Vessaro', accentLight: '#2a53cd', accentDark: '#99d8e9' },
  {
    id: 'space',
    label: 'Space',
    accentLight: '#7c3aed',
    accentDark: '#c4b5fd',
    light: {
      chrome: 'linear-gradient(135deg, #1a0040 0%, #3d0d70 35%, #0d0845 70%, #001a3d 100%)',
      chromeDark: true,
      page: '#f7f4ff',
    },
    dark: {
      chrome: 'linear-gradient(135deg, #050008 0%, #150020 35%, #030512 70%, #000510 100%)',
      chromeDark: true,
      page: '#06000d',
    },
  },
  { id: 'reef', label: 'Reef', accentLight: '#0d9488', accentDark: '#5eead4' },
  { id: 'sunset', label: 'Sunset', accentLight: '#c2410c', accentDark: '#fdba74' },
  { id: 'orchid', label: 'Orchid', accentLight: '#7c3aed', accentDark: '#d8b4fe' },
];

export const DEFAULT_MOOD: Mood = MOODS[0]!;

export function moodById(id: string): Mood | undefined {
  return MOODS.find((mood) => mood.id === id);
}

export interface Palette {
  page: string;
  card: string;
  section: string;
  popup: string;
  input: string;
  fg: string;
  fg2: string;
  fg3: string;
  stroke: string;
  danger: string;
}

export const PALETTES: Record<ThemeMode, Palette> = {
  light: {
    page: '#ffffff',
    card: '#f1f5f9',
    section: '#f8fafc',
    popup: '#ffffff',
    input: '#f1f5f9',
    fg: '#0f172a',
    fg2: '#475569',
    fg3: '#94a3b8',
    stroke: '#e2e8f0',
    danger: '#dc2626',
  },
  dark: {
    page: '#111827',
    card: '#1f2937',
    section: 'rgba(0,0,0,0.20)',
    popup: '#1e293b',
    input: '#1f2937',
    fg: '#f9fafb',
    fg2: '#d1d5db',
    fg3: '#9ca3af',
    stroke: 'rgba(255,255,255,0.08)',
    danger: '#f87171',
  },
};

/** Text colours on a dark chrome background. */
export const LIGHT_ON_DARK = { fg: '#f9fafb', fg2: '#e5e7eb' } as const;
