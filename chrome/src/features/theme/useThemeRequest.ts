// Taking a mood and a mode that something other than the user asks for.

import { useCallback } from 'react';

import type { Mood, ThemeMode } from './moods';
import { useTheme } from './ThemeProvider';

/** A mood and a mode to take; what a request leaves out stays as it is. */
export interface ThemeRequest {
  mood?: Mood;
  mode?: ThemeMode;
}

export function useThemeRequest(): (request: ThemeRequest) => void {
  const { setMode, setMood } = useTheme();
  return useCallback(
    ({ mood, mode }: ThemeRequest) => {
      if (mood) {
        setMood(mood);
      }
      if (mode) {
        setMode(mode);
      }
    },
    [setMode, setMood],
  );
}
