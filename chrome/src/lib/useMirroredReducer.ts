// useReducer plus a synchronous mirror of the state. Handlers registered once (shell events,
// menu actions, shortcuts) and command completions read the mirror, so they always act on the
// state as it is when they run, including actions dispatched earlier in the same task.

import { useCallback, useReducer, useRef } from 'react';

export function useMirroredReducer<S, A>(
  reducer: (state: S, action: A) => S,
  initial: S,
): [state: S, dispatch: (action: A) => void, current: () => S] {
  const [state, dispatchToReact] = useReducer(reducer, initial);
  const mirror = useRef(initial);
  const dispatch = useCallback(
    (action: A) => {
      // The reducer is pure, so React arrives at the same state from the same actions.
      mirror.current = reducer(mirror.current, action);
      dispatchToReact(action);
    },
    [reducer],
  );
  const current = useCallback(() => mirror.current, []);
  return [state, dispatch, current];
}
