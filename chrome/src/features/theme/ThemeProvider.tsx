// Holds the page's mode and mood and applies their tokens to the document element.

import { createContext, useContext, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';

import { DEFAULT_MOOD, type Mood, type ThemeMode } from './moods';
import { chromeIsDark, themeTokens, type ThemeTokens } from './tokens';

export interface Theme {
  mode: ThemeMode;
  mood: Mood;
  tokens: ThemeTokens;
  setMode: (mode: ThemeMode) => void;
  setMood: (mood: Mood) => void;
}

const ThemeContext = createContext<Theme | null>(null);

function applyTheme(root: HTMLElement, mode: ThemeMode, mood: Mood, tokens: ThemeTokens): void {
  for (const [name, value] of Object.entries(tokens)) {
    root.style.setProperty(name, value);
  }
  root.style.colorScheme = mode;
  // The style sheet draws raised chrome surfaces differently on a dark chrome bar.
  root.dataset.chromeTone = chromeIsDark(mode, mood) ? 'dark' : 'light';
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [mode, setMode] = useState<ThemeMode>('light');
  const [mood, setMood] = useState<Mood>(DEFAULT_MOOD);
  const tokens = useMemo(() => themeTokens(mode, mood), [mode, mood]);

  useLayoutEffect(() => {
    applyTheme(document.documentElement, mode, mood, tokens);
  }, [mode, mood, tokens]);

  const theme = useMemo(() => ({ mode, mood, tokens, setMode, setMood }), [mode, mood, tokens]);
  return <ThemeContext.Provider value={theme}>{children}</ThemeContext.Provider>;
}

export function useTheme(): Theme {
  const theme = useContext(ThemeContext);
  if (!theme) {
    throw new Error('useTheme outside ThemeProvider');
  }
  return theme;
}
